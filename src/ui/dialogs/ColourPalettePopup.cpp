/*
 * Keeps one modeless colour window and lends it to the button that asks while it is closed.
 * OpenColorPalettePopup makes the window if needed, gives it a fresh model wired to the button and
 * leaves showing it to the caller. A picked row or a colour from the system dialog goes into the
 * model, which tells the button at once. Closing hides the window and drops the model, so the next
 * opening starts from a new one.
 */
#include "ui/dialogs/ColourPalettePopup.h"

namespace {

// The code SectionPicture in ColourPicker.cpp sends as kSelectionChanged; the two values must stay
// equal, or clicks on the pictures are ignored here.
constexpr UINT kRowPicked = 1;

// One palette for the program, made on first use; it lives until the program ends.
struct PaletteHolder {
    std::unique_ptr<ColorPickerUI> ui;
    // Tells an open palette from a hidden one, since ui outlives a close.
    bool open{false};
};

PaletteHolder& Holder() {
    static PaletteHolder holder;
    return holder;
}

} // namespace

void ColorPickerInteropWindow::SetModel(std::unique_ptr<ColorPickerModel> model) {
    mModel = std::move(model);
    // Before OnInitDialog there is nothing to fill, so whichever of the two comes second does the
    // filling. Null just drops the old model.
    if (mInitialized && mModel) mItems.Fill(*this, *mModel);
}

BOOL ColorPickerInteropWindow::OnInitDialog() {
    const BOOL result = InteropModelessWindow::OnInitDialog();
    mInitialized = true;
    if (mModel) mItems.Fill(*this, *mModel);
    return result;
}

BOOL ColorPickerInteropWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (!mModel) return InteropModelessWindow::OnCommand(wParam, lParam);
    if (id == ColourPickerItems::kSwatchItem && code == kRowPicked) {
        const int32_t row = GetItemSelection(id);
        // A theme cell without a swatch names no colour: nothing changes.
        if (row >= 0 && mItems.NamesColor(*mModel, row)) {
            const uint32_t argb = mItems.RowColor(*mModel, row);
            mModel->SetColor(argb);
            // Transparent is not remembered. ShowChosen leaves the recent rows as Fill copied
            // them, so the list's row numbers still match while the window is up.
            if (argb >> 24 != 0) ColorPickerModel::RememberColor(argb);
            mItems.ShowChosen(*this, *mModel);
        }
        return TRUE;
    }
    if (id == ColourPickerItems::kOtherItem && code == BN_CLICKED) {
        const bool chosen = mModel->ShowSystemColorDialog(this);
        if (chosen) {
            ColorPickerModel::RememberColor(mModel->GetColor());
            SetItemSelection(ColourPickerItems::kSwatchItem, -1);
            mItems.ShowChosen(*this, *mModel);
        }
        // The button's watchers hear that the colour dialog is done with, chosen or not.
        if (ColorPalettePopupWindowDelegate* delegate = mModel->GetDelegate()) delegate->OnPaletteClosed();
        return TRUE;
    }
    return InteropModelessWindow::OnCommand(wParam, lParam);
}

void ColorPickerInteropWindow::OnCancel() {
    // Goes through the shared close instead of the base class, so that the holder's open flag is
    // cleared and the button is told.
    ColorPickerModel::ClosePalette();
}

bool ColorPickerUI::Make(HWND owner) {
    return GetWindow()->GetDialogWindowPtr() || GetWindow()->Create(owner);
}

ColorPickerUI* OpenColorPalettePopup(const ColorPaletteRequest& request) {
    PaletteHolder& holder = Holder();
    if (holder.open && holder.ui) return holder.ui.get();
    // The palette belongs to the top-level window the button lies in.
    HWND owner = request.owner;
    while (owner && ::GetParent(owner))
        owner = ::GetParent(owner);
    if (!holder.ui) holder.ui = std::make_unique<ColorPickerUI>();
    if (!holder.ui->Make(owner)) return nullptr;
    auto model = std::make_unique<ColorPickerModel>(nullptr, request.color, request.beforeThemeChange);
    model->SetLayoutSource(request.layoutSource);
    model->SetDelegate(request.delegate);
    model->SetOwner(request.owner, request.anchor, request.options);
    holder.ui->GetPickerWindow()->SetModel(std::move(model));
    holder.open = true;
    if (request.delegate) request.delegate->OnPaletteOpening();
    return holder.ui.get();
}

void CloseColorPalettePopup() {
    PaletteHolder& holder = Holder();
    if (!holder.open || !holder.ui) return;
    // Cleared first, so that a close arriving while the window hides returns at once.
    holder.open = false;
    holder.ui->SetVisible(false);
    ColorPickerInteropWindow* window = holder.ui->GetPickerWindow();
    // Read before SetModel(nullptr) destroys the model that holds the pointer.
    ColorPalettePopupWindowDelegate* delegate = window->GetModel() ? window->GetModel()->GetDelegate() : nullptr;
    // The window stays for the next opening; what it worked on does not.
    window->SetModel(nullptr);
    if (delegate) delegate->OnPaletteClosed();
}

ColorPickerUI* GetOpenColorPalette() {
    PaletteHolder& holder = Holder();
    return holder.open ? holder.ui.get() : nullptr;
}

void CloseColorPaletteOf(const ColorPalettePopupWindowDelegate* delegate) {
    ColorPickerUI* open = GetOpenColorPalette();
    ColorPickerModel* model = open ? open->GetPickerWindow()->GetModel() : nullptr;
    if (!model || model->GetDelegate() != delegate) return;
    // The button is going: it hears nothing more.
    model->SetDelegate(nullptr);
    CloseColorPalettePopup();
}

void RemoveColorPalettePopup() {
    CloseColorPalettePopup();
    Holder().ui.reset();
}
