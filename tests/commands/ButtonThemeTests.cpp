// The status bars' themed buttons: the shared cache of their images, the
// images and colours each mode draws with, the states of an image button,
// how captions fit, and the status toolbar's names under a custom menu set.
#include "DocWindowFixture.h"

#include "basekit/ResourceModule.h"
#include "commands/CommandController.h"
#include "commands/CustomMenuManager.h"
#include "commands/MenuBar.h"
#include "commands/status/ButtonThemes.h"
#include "commands/status/DocWindowStatus.h"
#include "commands/status/FormattingBar.h"
#include "commands/status/LayoutBar.h"
#include "commands/status/NavigationBars.h"
#include "commands/status/StatusButtonBar.h"
#include "commands/status/StatusViewControllers.h"
#include "docwindow/OVDocFrameWnd.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "headless/ScriptedUser.h"
#include "ovengine/DataEntryView.h"
#include "platkit/XMenu.h"
#include "viewkit/IImage.h"
#include "viewkit/RasterGraphics.h"
#include "win/WinToolTip.h"
#include "xtp/XTPCommandBars.h"

#include <string>
#include <vector>

namespace {

using Quarn::DataEntryView;

class ButtonThemeTest : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        views = window->GetWindowController()->GetStatusViewController();
        ASSERT_NE(views, nullptr);
        if (!window->IsStatusAreaVisible()) window->ToggleStatusArea();
        Refresh();
        ASSERT_NE(Bar(), nullptr);
    }
    void TearDown() override {
        CustomMenuManager::Instance().Shutdown();
        DocWindowFixture::TearDown();
    }
    void Refresh() {
        window->InvalidateStatusArea();
        window->FlushPendingUpdates();
    }
    CStatusLayoutBar* Bar() const { return views->GetLayoutBar(); }
    void Mode(int32_t mode) {
        ASSERT_FALSE(window->SetUserMode(mode).IsError());
        Refresh();
    }
    // The button drawn alone, as a picture of the window draws it.
    static IImage::Ptr Drawn(const CStatusBarButton& button, int width, int height) {
        IImage::Ptr image = IImage::CreateWithSize(width, height);
        RasterGraphics g(image.get());
        button.DrawFace(g, RECT{0, 0, width, height});
        return image;
    }
    // The pixels passing the test in columns [left, right).
    static int Count(const IImage& image, bool (*test)(uint32_t), int left, int right) {
        int count = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = left; x < right; ++x)
                count += test(image.GetPixel(x, y)) ? 1 : 0;
        return count;
    }
    DocWindowStatusModel& Model() { return *window->GetStatusModel(); }
    OVDocFrameWnd* GetFrame() const {
        return dynamic_cast<OVDocFrameWnd*>(CWnd::FromHandlePermanent(window->GetPlatformWindow()));
    }
    StatusViewControllerWin32* views{nullptr};
};

bool White(uint32_t p) {
    return ((p >> 16) & 0xFF) > 235 && ((p >> 8) & 0xFF) > 235 && (p & 0xFF) > 235 && (p >> 24) > 200;
}
bool Dark(uint32_t p) {
    return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 400 && (p >> 24) > 200;
}

// Each image is made once: a later request for the same normal bitmap gets
// the same image (its pressed image as the first request fixed it), one
// more reference each time; what the module lacks is no image.
TEST_F(ButtonThemeTest, TheCacheSharesEachImageAndKeepsTheFirstRequestsVariants) {
    CXTPImageManagerIcon* first = GetToolbarIcon(6145, 6192, 0);
    ASSERT_NE(first, nullptr);
    const long held = first->GetReferenceCount();
    CXTPImageManagerIcon* again = GetToolbarIcon(6145, 6195, 0);
    EXPECT_EQ(again, first);
    EXPECT_EQ(first->GetReferenceCount(), held + 1);
    const IImage::Ptr pressed = CXTPImageManagerIcon::LoadBitmapFromResource(6192, nullptr);
    const IImage::Ptr other = CXTPImageManagerIcon::LoadBitmapFromResource(6195, nullptr);
    ASSERT_TRUE(pressed && other);
    const IImage* variant = first->GetVariant(CXTPImageManagerIcon::kPressed);
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(variant->GetWidth(), pressed->GetWidth());
    EXPECT_NE(variant->GetWidth(), other->GetWidth()) << "the arrow's end is wider than a plain end";
    // The hot and disabled variants are made once and kept.
    EXPECT_EQ(first->GetVariant(CXTPImageManagerIcon::kHot), first->GetVariant(CXTPImageManagerIcon::kHot));
    EXPECT_EQ(first->GetVariant(CXTPImageManagerIcon::kDisabled),
              first->GetVariant(CXTPImageManagerIcon::kDisabled));
    again->InternalRelease();
    first->InternalRelease();
    EXPECT_EQ(first->GetReferenceCount(), held - 1);

    EXPECT_EQ(GetToolbarIcon(59999, 0, 0), nullptr);
    EXPECT_EQ(GetToolbarIconCache().count(59999), 1u);

    // Every window's bars draw from the same images: a second window's
    // buttons hold the first window's, decoded once.
    CStatusBarButton* preview = Bar()->GetButton(49157);
    ASSERT_NE(preview, nullptr);
    (void)Drawn(*preview, 80, 18);
    auto* theme = dynamic_cast<StyledButtonBase*>(preview->GetTheme());
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->GetCurrentImage(1), GetToolbarIconCache().at(6146));

    // A button keeps its icon alive after the cache lets go of it at exit.
    CStatusBarButton* form = Bar()->GetButton(CStatusLayoutBar::kFormView);
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->GetIcon(), nullptr);
    const long before = form->GetIcon()->GetReferenceCount();
    ReleaseToolbarIcons();
    EXPECT_TRUE(GetToolbarIconCache().empty());
    EXPECT_EQ(form->GetIcon()->GetReferenceCount(), before - 1);
    EXPECT_NE(Drawn(*form, 40, 18)->GetPixel(20, 9), 0u);
}

// A layout bar button draws with its mode's set of images and caption
// colour, switched the moment the bar's mode changes.
TEST_F(ButtonThemeTest, TheLayoutBarsButtonsFollowTheMode) {
    struct Case {
        int32_t mode;
        UINT middle;       // the middle image drawn
        COLORREF caption;  // the caption's colour
        UINT face;         // the bar's face
        bool dark;         // a dark face under a white caption
    };
    const Case cases[] = {
        {DataEntryView::kFindMode, 6150, 0, 6141, false},
        {DataEntryView::kLayoutMode, 6153, 0xFFFFFF, 6142, true},
        {DataEntryView::kBrowseMode, 6146, 0, 6143, false},
    };
    for (const Case& c : cases) {
        Mode(c.mode);
        EXPECT_EQ(Bar()->GetMode(), c.mode);
        EXPECT_EQ(CStatusLayoutBar::FaceImageForMode(Bar()->GetMode()), c.face);
        CStatusBarButton* popup = Bar()->GetButton(CStatusLayoutBar::kLayoutPopup);
        ASSERT_NE(popup, nullptr);
        const IImage::Ptr drawn = Drawn(*popup, 142, 18);
        auto* theme = dynamic_cast<LayoutBarStyledMenuButtonTheme*>(popup->GetTheme());
        ASSERT_NE(theme, nullptr);
        EXPECT_EQ(theme->GetCurrentImage(1), GetToolbarIconCache().at(c.middle)) << c.mode;
        EXPECT_EQ(popup->GetColorText(), c.caption) << c.mode;
        // Left of the centred caption only the face shows; the caption "Contacts" stands in the middle.
        EXPECT_EQ(Dark(drawn->GetPixel(20, 9)), c.dark) << c.mode;
        EXPECT_GT(Count(*drawn, c.dark ? White : Dark, 45, 97), 10) << c.mode;
    }
}

// An image button shows its icon's variant for its state: lit under the
// pointer, pressed while pressed or checked, greyed while disabled.
TEST_F(ButtonThemeTest, AnImageButtonShowsTheVariantOfItsState) {
    CStatusBarButton* list = Bar()->GetButton(CStatusLayoutBar::kListView);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->GetIcon(), nullptr);
    const int width = list->GetIconSize().cx, height = list->GetIconSize().cy;
    // The icon's variant over the bar's face behind the button.
    const auto shows = [&](CXTPImageManagerIcon::Variant variant) {
        const IImage::Ptr drawn = Drawn(*list, width, height);
        const IImage::Ptr expected = IImage::CreateWithSize(width, height);
        {
            RasterGraphics g(expected.get());
            if (const IImage::Ptr face = Bar()->GetControlBackground(list->m_hWnd))
                g.DrawImage(face.get(), {0, 0, Quarn::Coord(width), Quarn::Coord(height)});
            g.DrawImage(list->GetIcon()->GetVariant(variant), {0, 0, Quarn::Coord(width), Quarn::Coord(height)});
        }
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (drawn->GetPixel(x, y) != expected->GetPixel(x, y)) return false;
        return true;
    };
    ASSERT_FALSE(list->IsChecked());
    EXPECT_TRUE(shows(CXTPImageManagerIcon::kNormal));
    ::SendMessageW(list->m_hWnd, WM_MOUSEMOVE, 0, 0);
    EXPECT_TRUE(list->IsHot());
    EXPECT_TRUE(shows(CXTPImageManagerIcon::kHot));
    EXPECT_FALSE(shows(CXTPImageManagerIcon::kNormal));
    ::SendMessageW(list->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_TRUE(shows(CXTPImageManagerIcon::kPressed));
    ::SendMessageW(list->m_hWnd, WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(list->IsHot());
    ::EnableWindow(list->m_hWnd, FALSE);
    EXPECT_TRUE(shows(CXTPImageManagerIcon::kDisabled));
    ::EnableWindow(list->m_hWnd, TRUE);
    EXPECT_FALSE(list->IsPushed()) << "a button greyed while pressed comes back up";
    EXPECT_TRUE(shows(CXTPImageManagerIcon::kNormal));
    // The form view is the style shown: its button stands pressed.
    CStatusBarButton* form = Bar()->GetButton(CStatusLayoutBar::kFormView);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->IsChecked());
}

// Captions on one line: an ampersand shows where mnemonics are off and marks
// the next letter where they are on; what is too wide ends in an ellipsis.
TEST(ButtonCaptionTest, CaptionsFitTheirButtonsWithTheirMnemonics) {
    struct Case {
        std::u16string caption;
        double width;
        bool mnemonics;
        std::u16string shown;
        int mark;
    };
    const Case cases[] = {
        {u"Include", 200, true, u"Include", -1},
        {u"&Omit", 200, true, u"Omit", 0},
        {u"&Omit", 200, false, u"&Omit", -1},
        {u"Save && Close", 200, true, u"Save & Close", -1},
        {u"Can&cel", 200, true, u"Cancel", 3},
        {u"Matching Records", 50, false, u"Matching\u2026", -1},
        {u"Oper&ators", 30, true, u"Oper\u2026", -1},
        {u"&Operators", 30, true, u"Oper\u2026", 0},
        {u"", 30, true, u"", -1},
    };
    for (const Case& c : cases) {
        int mark = -2;
        const std::u16string shown = FitXTCaption(c.caption, c.width, c.mnemonics, &mark);
        EXPECT_EQ(shown, c.shown) << std::string(c.caption.begin(), c.caption.end());
        EXPECT_EQ(mark, c.mark) << std::string(c.caption.begin(), c.caption.end());
        EXPECT_LE(MeasureXTCaption(shown), std::max(c.width, MeasureXTCaption(u"\u2026")));
    }
}

// The status toolbar names its buttons as the menus in force do: a custom
// set's own title renames a button and becomes its tip at once, in every
// mode it is shown in; the standard menus give the toolbar's names back.
TEST_F(ButtonThemeTest, ACustomMenuSetsTitlesNameTheToolbarsButtonsAtOnce) {
    constexpr UINT kBrowseNavigation = OVDocFrameWnd::kBrowseNavigationBar;
    constexpr int kShowAll = 1125;
    CStatusButtonBar* buttons = views->GetButtonBar(kBrowseNavigation);
    ASSERT_NE(buttons, nullptr);
    const std::u16string own = buttons->GetDlgItemText(kShowAll);
    ASSERT_FALSE(own.empty());
    const auto tip = [&] {
        const HWND item = buttons->GetDlgItem(kShowAll)->GetSafeHwnd();
        ::SendMessageW(item, WM_MOUSEMOVE, 0, 0);
        return Win::GetToolTipText(item, POINT{1, 1});
    };
    const std::u16string ownTip = tip();

    ExecuteCommand(window, 0x8A00, 0); // Tools/Custom Menus: Contacts Menus
    RefreshMenuBar(nullptr, 0);
    ASSERT_TRUE(CustomMenuManager::Instance().HasCustomMenuBar());
    EXPECT_EQ(Model().GetMenuSetKind(), 2);
    EXPECT_EQ(buttons->GetDlgItemText(kShowAll), u"All Contacts");
    EXPECT_EQ(tip(), u"All Contacts");
    // The copy kept for resetting the toolbar has the set's name too.
    CXTPToolBar* toolbar = GetFrame()->GetCommandBars()->GetToolBar(kBrowseNavigation);
    ASSERT_NE(toolbar, nullptr);
    ASSERT_NE(toolbar->GetControls()->GetOriginalControls(), nullptr);
    EXPECT_EQ(toolbar->GetControls()->GetOriginalControls()->FindControl(kShowAll)->GetCaption(), u"All Contacts");

    ExecuteCommand(window, 0x8A01, 0); // Standard Menus
    RefreshMenuBar(nullptr, 0);
    ASSERT_FALSE(CustomMenuManager::Instance().HasCustomMenuBar());
    EXPECT_EQ(Model().GetMenuSetKind(), 1);
    EXPECT_EQ(buttons->GetDlgItemText(kShowAll), own);
    EXPECT_EQ(tip(), ownTip);
    EXPECT_EQ(toolbar->GetControls()->FindControl(kShowAll)->GetCaption(), own);
    EXPECT_EQ(toolbar->GetControls()->GetOriginalControls()->FindControl(kShowAll)->GetCaption(), own);
}

// The navigation bar stands on the toolbar's face: the module's face picture
// stretched over the window the bar lies in, its first column from the
// window's eighth row down, repeated across the bar and behind each control
// from where the control lies. It is made once, for the first window.
TEST_F(ButtonThemeTest, TheNavigationBarsStandOnTheToolbarsFace) {
    CBrowseNavDialog* nav = GetFrame()->GetBrowseNavDialog();
    ASSERT_TRUE(nav && nav->HasWindow());
    const HWND parent = ::GetParent(nav->m_hWnd);
    ReleaseToolbarFaceBrush();
    EXPECT_EQ(MakeToolbarFaceBrush(nullptr, nav->m_hWnd), nullptr) << "no window, no face";
    const IImage* face = MakeToolbarFaceBrush(parent, nav->m_hWnd);
    ASSERT_NE(face, nullptr);
    RECT window{};
    ASSERT_TRUE(::GetWindowRect(parent, &window));
    const int height = int(window.bottom - window.top);
    ASSERT_EQ(face->GetWidth(), 1);
    ASSERT_EQ(face->GetHeight(), height - 7);
    // Row by row, the picture's row that the window's row falls on.
    const std::string* bytes = Quarn::ResourceModule::GetCurrent()->FindImage(
        "OFFICE2007BLACK_TOOLBARFACEHORIZONTAL_BMP", Quarn::ResourceModule::kPNG);
    ASSERT_NE(bytes, nullptr);
    const IImage::Ptr picture = IImage::CreateFromEncodedRawBits(bytes->data(), bytes->size());
    ASSERT_NE(picture, nullptr);
    for (int y : {0, 1, 20, face->GetHeight() - 1})
        EXPECT_EQ(face->GetPixel(0, y), picture->GetPixel(0, int((int64_t(y + 7) * picture->GetHeight() +
                                                                  picture->GetHeight() / 2) / height)))
            << y;
    // A later window, of another height (the bar's own), shares the column made first.
    EXPECT_EQ(MakeToolbarFaceBrush(nav->m_hWnd, nav->m_hWnd), face);

    // The bar's face: each row the column's row, across the whole bar.
    RECT bar{};
    ::GetClientRect(nav->m_hWnd, &bar);
    const int width = int(bar.right), rows = int(bar.bottom);
    ASSERT_GT(width, 0);
    IImage::Ptr drawn = IImage::CreateWithSize(width, rows);
    {
        RasterGraphics g(drawn.get());
        nav->DrawFace(g, RECT{0, 0, width, rows});
    }
    for (int y = 0; y < rows; y += 5)
        for (int x : {0, width / 2, width - 1})
            EXPECT_EQ(drawn->GetPixel(x, y), face->GetPixel(0, y)) << x << "," << y;
    // Behind a control: the column from the control's top in the bar.
    const HWND count = nav->GetDlgItem(CNavDialogBase::kCountText)->GetSafeHwnd();
    RECT item{}, barPlace{};
    ::GetWindowRect(count, &item);
    ::GetWindowRect(nav->m_hWnd, &barPlace);
    const IImage::Ptr child = MakeChildFaceBrush(nav->m_hWnd, count);
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->GetHeight(), int(item.bottom - item.top));
    for (int y = 0; y < child->GetHeight(); ++y)
        EXPECT_EQ(child->GetPixel(0, y), face->GetPixel(0, int(item.top - barPlace.top) + y)) << y;
}

// Sharing needs files served to other users, which this program does not
// serve: the Share button drops its menu, whose items are greyed, and
// choosing one or running its command does nothing and says so. While the
// bars are customised the button opens nothing.
TEST_F(ButtonThemeTest, TheShareButtonDropsAMenuOfGreyedItemsAndDoesNothing) {
    constexpr int kShare = CControlPopupCloud::kControlId;
    constexpr uint32_t kShareCommand = 49413;
    CStatusButtonBar* buttons = views->GetButtonBar(OVDocFrameWnd::kBrowseNavigationBar);
    ASSERT_NE(buttons, nullptr);
    buttons->UpdateButtons();
    CWnd* share = buttons->GetDlgItem(kShare);
    ASSERT_NE(share, nullptr);
    EXPECT_TRUE(::IsWindowEnabled(share->GetSafeHwnd()));
    EXPECT_FALSE(window->GetStatusController()->IsCommandEnabled(kShareCommand));
    const std::unique_ptr<XMenu> menu = window->GetStatusController()->BuildShareMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetItemCount(), 2);
    for (int i = 0; i < menu->GetItemCount(); ++i)
        EXPECT_FALSE(menu->IsItemEnabledAt(i)) << i;
    const size_t before = Testing::ScriptedUser::GetTranscript().size();
    Testing::ScriptedUser::Queue(Testing::Answer::Choice(u"Upload to Host"));
    buttons->OnButton(kShare);
    ASSERT_EQ(Testing::ScriptedUser::GetTranscript().size(), before + 1);
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().back().shown.text,
              u"Upload to Host... | Sharing Settings...");
    EXPECT_FALSE(RunStatusCommand(*window, kShare));
    EXPECT_FALSE(PerformCommand(window, kShareCommand, 0, 1));
    EXPECT_EQ(window->GetUserMode(), DataEntryView::kBrowseMode);
    // A bar being customised drops nothing.
    auto* frame = dynamic_cast<OVDocFrameWnd*>(CWnd::FromHandlePermanent(::GetParent(buttons->GetSafeHwnd())));
    ASSERT_NE(frame, nullptr);
    CXTPToolBar* toolbar = nullptr;
    for (int i = 0; i < frame->GetCommandBars()->GetCount() && !toolbar; ++i)
        if (frame->GetCommandBars()->GetAt(i)->GetControls()->FindControl(kShare))
            toolbar = frame->GetCommandBars()->GetAt(i);
    ASSERT_NE(toolbar, nullptr);
    auto* popup = dynamic_cast<CXTPControlPopup*>(toolbar->GetControls()->FindControl(kShare));
    ASSERT_NE(popup, nullptr);
    toolbar->SetCustomizable(true);
    EXPECT_TRUE(popup->OnSetPopup(toolbar, TRUE));
    toolbar->SetCustomizable(false);
    EXPECT_TRUE(popup->OnSetPopup(toolbar, FALSE));
    EXPECT_TRUE(popup->OnSetPopup(nullptr, TRUE));
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), before + 1);
}

} // namespace
