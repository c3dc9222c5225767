// Container views: the content child made for the renderer's content kind,
// its captions, when the view takes events first, and a graphic's clicks.
#include "DropFixtures.h"
#include "ObjectViewFixture.h"

#include "entry/ActiveObject.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "headless/ScriptedUser.h"
#include "layout/render/LayoutViewController.h"
#include "platkit/XScrap.h"
#include "viewkit/CVScrollableContent.h"
#include "viewkit/ScrollView.h"
#include "docwindow/DocWindowOperations.h"
#include "entry/ActiveObjectView.h"
#include "layout/objects/ContainerLayoutObjectView.h"
#include "layout/objects/behaviors/FieldLayoutObjectBehaviors.h"
#include "layout/render/ContainerRenderer.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/boxes/CSSBlockViewClipView.h"
#include "basekit/Task.h"
#include "basekit/StreamTypes.h"
#include "dbcore/DBBinaryData.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "layout/objects/behaviors/FieldDrops.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "platkit/XDrag.h"
#include "scripting/ScriptRuntime.h"
#include "testing/TemporaryFolder.h"
#include "platkit/XSound.h"
#include "viewkit/IImage.h"
#include "viewkit/RasterGraphics.h"
#include "viewkit/XWinMetafileRecorder.h"
#include "win/WinShellExecute.h"
#include "viewkit/ViewEvent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstring>
#include <fstream>

using Quarn::KTSerialKey;
using Quarn::LayoutObject;
using Quarn::OVStyle;

namespace {

/// The platform's renderer reading what the test sets in place of the record,
/// and noting whether full access was off while it loaded.
class SetRenderer : public ProContainerRenderer {
public:
    SetRenderer(LayoutObjectRenderProxy* proxy, Quarn::ScriptRuntimeBase* runtime)
        : ProContainerRenderer(proxy), mRuntime(runtime) {}
    Source source;
    bool loadedWithFullAccessOff{false};
    int32_t loads{0};

protected:
    void ReadSource(Source& out, bool fetch) override {
        if (fetch) ++loads;
        out = source;
        loadedWithFullAccessOff = mRuntime && mRuntime->IsFullAccessDisabled();
    }

private:
    Quarn::ScriptRuntimeBase* mRuntime;
};

/// A content child that notes which of its owner's events reached it, and
/// where the last one lay.
class NotingChild : public ContainerImageView {
public:
    std::vector<std::string> heard;
    Quarn::CoordPoint lastAt;

    void EnterOwnerObject(const ViewEvent* event) override {
        heard.push_back("enter");
        if (event) lastAt = event->location;
    }
    void OnOwnerMouseDown(const ViewEvent& event) override {
        heard.push_back("down");
        lastAt = event.location;
    }
    void OnOwnerExit() override { heard.push_back("exit"); }
    void OnOwnerMouseEvent(const ViewEvent& event) override {
        heard.push_back("mouse");
        lastAt = event.location;
    }
};

class NotingContainerView : public ContainerLayoutObjectView {
public:
    using ContainerLayoutObjectView::ContainerLayoutObjectView;
    NotingChild* Child() const { return dynamic_cast<NotingChild*>(GetContentChild()); }

protected:
    ContainerChildView* CreateContentChild(int32_t kind) override {
        return kind >= 1 && kind <= 6 ? new NotingChild : nullptr;
    }
};

class ContainerViewTest : public ObjectViewFixture {
protected:
    const LayoutObject* Photo() {
        for (const auto& object : window->GetLayout()->GetObjectStore())
            if (object->GetType() == LayoutObject::kFieldObject &&
                object->GetFieldSpec().GetName(window->GetFileUser()) == u"Photo")
                return object.get();
        return nullptr;
    }
    template <class View = ContainerLayoutObjectView>
    View* Show(const LayoutObject& object, KTSerialKey<9> record = {}) {
        auto* view = new View(*window, object.GetKey(), record, 1);
        root->AddChild(view);
        view->Release();
        view->InitWithBehavior(std::make_shared<ContainerBrowseLayoutObjectBehavior>(view, window, &object, 1),
                               nullptr, &manager);
        view->SyncFrameWithObject();
        view->BuildSubviewsIfNeeded();
        auto renderer = std::make_unique<SetRenderer>(view->GetRenderProxy(), window->GetScriptRuntime());
        mRenderer = renderer.get();
        renderer->source.object = &object;
        renderer->source.isField = object.GetType() == LayoutObject::kFieldObject;
        renderer->source.isGraphic = object.GetType() == LayoutObject::kGraphicObject;
        renderer->source.objectRect = {0, 0, 160, 160};
        view->GetRenderProxy()->SetContainerRenderer(std::move(renderer));
        return view;
    }
    // A file in the record: the file icon with its name under it.
    void HoldFile(const char* name) {
        Quarn::DBBinaryData data;
        data.AddStream(Quarn::QuadChar::kType_FILE, {'P', 'K', 3, 4});
        data.GenerateFNAM(Quarn::UniversalPath::FromPlatform(std::string("/home/ada/") + name), u"file");
        mRenderer->source.data = data;
        mRenderer->Reset();
    }

    /// Writes the value into Photo of the current record for good.
    void StoreInPhoto(const Quarn::DBData& value) {
        const Quarn::DBFieldSpec fieldSpec = Photo()->GetFieldSpec();
        Quarn::DBRecord record(
            window->GetFileUser(),
            window->GetFileUser().GetTableAliasCatalog().GetBaseTableKey(fieldSpec.GetTableAliasKey()),
            window->GetCursor()->GetRowKey());
        ASSERT_FALSE(record.SetFieldData(fieldSpec.GetFieldKey(), value, 1).IsError());
        ASSERT_FALSE(record.Commit().IsError());
        manager.RefreshAllObjectData();
    }
    /// A drag from the view whose flavours the behaviour adds, promised ones
    /// asked of the view; whether they went in.
    std::pair<XDragRef*, bool> DragOut(ContainerLayoutObjectView* view, const std::string& source);
    static std::optional<std::string> FlavorOf(XDragRef* from, Quarn::QuadChar type) {
        int32_t size = 0;
        if (XDrag::GetFlavorDataSize(from, 1, type.GetValue(), &size) != 0) return std::optional<std::string>();
        std::string bytes(size_t(size), '\0');
        EXPECT_EQ(XDrag::GetFlavorData(from, 1, type.GetValue(), bytes.data(), &size, 0), 0);
        return std::optional<std::string>(bytes);
    }
    static bool IsPromised(XDragRef* drag, Quarn::QuadChar type) {
        uint32_t flags = 0;
        return XDrag::GetFlavorFlags(drag, 1, type.GetValue(), &flags) == 0 && (flags & XDrag::kFlavorDataPromised);
    }
    static ViewEvent Press(int32_t clicks = 1) {
        ViewEvent click{ViewEvent::Kind::MouseDown};
        click.button = ViewEvent::kLeftButton;
        click.location = {5, 5};
        click.clickCount = clicks;
        return click;
    }

    SetRenderer* mRenderer{nullptr};
};

// Kind 0 (nothing loaded) makes no child; a kind makes the child and its clip
// view, the same kind keeps them, another kind replaces them. Loading runs
// with the script's full access off, and the setting is back as it was after.
TEST_F(ContainerViewTest, TheChildFollowsTheContentKind) {
    const LayoutObject* photo = Photo();
    ASSERT_NE(photo, nullptr);
    ContainerLayoutObjectView* view = Show(*photo);
    Quarn::ScriptRuntimeBase* runtime = window->GetScriptRuntime();
    ASSERT_NE(runtime, nullptr);
    const bool before = runtime->IsFullAccessDisabled();

    mRenderer->source.object = nullptr;
    mRenderer->Reset();
    EXPECT_EQ(view->UpdateChildView(), ContainerRenderer::kNotLoaded);
    EXPECT_EQ(view->GetContentChild(), nullptr);
    EXPECT_EQ(view->GetClipView(), nullptr);
    EXPECT_NE(view->GetContentBlockView(), nullptr);

    mRenderer->source.object = photo;
    mRenderer->Reset();
    EXPECT_EQ(view->UpdateChildView(), ContainerRenderer::kNothing);
    EXPECT_TRUE(mRenderer->loadedWithFullAccessOff);
    ContainerChildView* first = view->GetContentChild();
    ASSERT_NE(first, nullptr);
    // A new child may take the freed one's memory: it is known by its id.
    const auto firstID = first->ID();
    ASSERT_NE(view->GetClipView(), nullptr);
    EXPECT_EQ(view->GetClipView()->GetParent(), view);
    EXPECT_EQ(view->GetClipView()->GetSourceViewID(), first->ID());
    EXPECT_EQ(view->GetInteractiveContentView(), first);
    EXPECT_EQ(runtime->IsFullAccessDisabled(), before);

    // Unchanged: the same child, and the setting restored on the early way out too.
    EXPECT_EQ(view->UpdateChildView(), ContainerRenderer::kNothing);
    EXPECT_EQ(view->GetContentChild(), first);
    EXPECT_EQ(runtime->IsFullAccessDisabled(), before);

    HoldFile("cv.zip");
    EXPECT_EQ(view->UpdateChildView(), ContainerRenderer::kFileIcon);
    EXPECT_NE(view->GetContentChild(), nullptr);
    EXPECT_NE(view->GetContentChild()->ID(), firstID);
    EXPECT_EQ(view->GetClipView()->GetSourceViewID(), view->GetContentChild()->ID());
    EXPECT_EQ(runtime->IsFullAccessDisabled(), before);
}

// Assistive tools hear what a container shows, or its name once it has
// one; in table view the description is that title too.
TEST_F(ContainerViewTest, AssistiveToolsHearWhatTheContainerShows) {
    LayoutObject* graphic = window->GetLayout()->AddObject(LayoutObject::kGraphicObject, {20, 400, 160, 160});
    ASSERT_NE(graphic, nullptr);
    ContainerLayoutObjectView* view = Show(*graphic);
    HoldFile("cv.zip");
    ASSERT_EQ(view->UpdateChildView(), ContainerRenderer::kFileIcon);
    EXPECT_EQ(view->Automation_GetMeaningfulTitleForUserAsUTF8String(), "File Container");
    EXPECT_EQ(view->Automation_GetAutomationDescriptionAsUTF8String(), "") << "form view: the object's own";
    ASSERT_FALSE(window->SetViewStyle(Quarn::DataEntryView::kTableView).IsError());
    EXPECT_EQ(view->Automation_GetAutomationDescriptionAsUTF8String(), "File Container");
    ASSERT_FALSE(window->SetViewStyle(Quarn::DataEntryView::kFormView).IsError());
    ASSERT_NE(view->GetLayoutObject(), nullptr);
    view->GetLayoutObject()->SetObjectName(u"Portrait");
    EXPECT_EQ(view->Automation_GetMeaningfulTitleForUserAsUTF8String(), "Portrait");
    EXPECT_EQ(view->Automation_GetAutomationIdentificationAsUTF8String(), "Container: Portrait");
}

// In table view the content box is a cell: no padding, margins or offsets,
// in browse and layout mode alike; elsewhere it has them.
TEST_F(ContainerViewTest, InTableViewTheContentBoxIsACell) {
    const LayoutObject* photo = Photo();
    ASSERT_NE(photo, nullptr);
    const struct {
        int32_t viewStyle;
        int32_t mode;
        bool cell;
    } cases[] = {
        {Quarn::DataEntryView::kFormView, Quarn::DataEntryView::kBrowseMode, false},
        {Quarn::DataEntryView::kTableView, Quarn::DataEntryView::kBrowseMode, true},
        {Quarn::DataEntryView::kTableView, Quarn::DataEntryView::kLayoutMode, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "view style " << c.viewStyle << ", mode " << c.mode);
        ASSERT_FALSE(window->SetUserMode(c.mode).IsError());
        ASSERT_FALSE(window->SetViewStyle(c.viewStyle).IsError());
        ContainerLayoutObjectView* view = Show(*photo);
        ASSERT_NE(view->GetContentBlockView(), nullptr);
        EXPECT_EQ(view->GetContentBlockView()->appliesPadding, !c.cell);
        EXPECT_EQ(view->GetContentBlockView()->appliesMarginsAndOffsets, !c.cell);
        view->RemoveFromParent();
    }
}

// New record data on a graphic brings its captions up to date without
// redrawing it. A caption line that empties hides its
// view, which is kept and shows again with the next line.
TEST_F(ContainerViewTest, RecordDataUpdatesCaptionsAndAnEmptyLineHidesItsView) {
    LayoutObject* graphic = window->GetLayout()->AddObject(LayoutObject::kGraphicObject, {20, 400, 160, 160});
    ASSERT_NE(graphic, nullptr);
    ContainerLayoutObjectView* view = Show(*graphic);
    SetRenderer* renderer = mRenderer;
    HoldFile("cv.zip");
    view->UpdateChildView();
    Viewkit::DeliverPostedMessages();
    root->ClearDirty();
    view->HandleViewMessage(LayoutObjectRenderProxyManager::kDataChangedMessage);
    auto* image = dynamic_cast<ContainerImageView*>(view->GetContentChild());
    ASSERT_NE(image, nullptr);
    ContainerCaptionView* caption = image->GetCaptionView(1);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->GetCaptionText(), u"cv.zip");
    EXPECT_TRUE(caption->IsVisible());
    EXPECT_EQ(image->GetCaptionView(2), nullptr) << "no second line, no view";
    EXPECT_TRUE(root->GetDirtyRect().IsEmpty()) << "a graphic is not redrawn for record data";

    renderer->source.data = Quarn::DBBinaryData();
    renderer->Reset();
    image->Update(LayoutObjectRenderProxyManager::kDataChangedMessage, false);
    EXPECT_EQ(image->GetCaptionView(1), caption);
    EXPECT_FALSE(caption->IsVisible());
    HoldFile("notes.txt");
    image->Update(LayoutObjectRenderProxyManager::kDataChangedMessage, false);
    EXPECT_EQ(image->GetCaptionView(1), caption);
    EXPECT_TRUE(caption->IsVisible());
    EXPECT_EQ(caption->GetCaptionText(), u"notes.txt");
}

// A placeholder caption puts the field in its placeholder state and takes
// that state's text style; a file's name takes the normal one.
TEST_F(ContainerViewTest, CaptionsTakeTheTextStyleOfTheStateShown) {
    const LayoutObject* photo = Photo();
    ASSERT_NE(photo, nullptr);
    ContainerLayoutObjectView* view = Show(*photo);
    mRenderer->source.placeholderAllowed = true;
    mRenderer->source.placeholder = u"Drop a photo";
    mRenderer->Reset();
    view->HandleViewMessage(LayoutObjectRenderProxyManager::kContentsChangedMessage);
    auto* image = dynamic_cast<ContainerImageView*>(view->GetContentChild());
    ASSERT_NE(image, nullptr);
    ContainerCaptionView* caption = image->GetCaptionView(1);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->GetCaptionText(), u"Drop a photo");
    EXPECT_EQ(caption->GetText()->GetDefaultCharStyle(), view->GetTextStyle(OVStyle::kPlaceholder).characters);
    EXPECT_EQ(view->GetBehavior()->GetState(), OVStyle::kPlaceholder);

    const_cast<LayoutObject*>(photo)->EditOwnStyle().Set(OVStyle::kTextAlign, int32_t(OVStyle::kAlignRight));
    HoldFile("cv.zip");
    view->HandleViewMessage(LayoutObjectRenderProxyManager::kContentsChangedMessage);
    image = dynamic_cast<ContainerImageView*>(view->GetContentChild());
    ASSERT_NE(image, nullptr);
    caption = image->GetCaptionView(1);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->GetCaptionText(), u"cv.zip");
    EXPECT_EQ(caption->GetText()->GetDefaultCharStyle(), view->GetTextStyle(OVStyle::kNormal).characters);
    // A file's name under its icon: the object's paragraph alignment, at the top of its place.
    EXPECT_EQ(caption->GetText()->GetAlignment(), XText::kAlignRight);
    EXPECT_EQ(caption->GetText()->GetVerticalJustification(), XText::kVJustifyTop);
    EXPECT_EQ(caption->HitTest({2, 2}), nullptr) << "a click on the caption is the container's";
    EXPECT_NE(view->GetBehavior()->GetState(), OVStyle::kPlaceholder);
    EXPECT_FALSE(view->GetRenderProxy()->ShowsPlaceholder()) << "the proxy no longer shows a placeholder";
}

// Which container takes the events aimed at what lies inside it first.
TEST_F(ContainerViewTest, EventPriorityNeedsBrowseModeAFieldAndRecordsOrGlobalStorage) {
    const LayoutObject* photo = Photo();
    ASSERT_NE(photo, nullptr);
    ContainerLayoutObjectView* field = Show(*photo);
    EXPECT_TRUE(field->HasEventPriority(nullptr, {10, 10})) << "browse mode, records found";

    LayoutObject* graphic = window->GetLayout()->AddObject(LayoutObject::kGraphicObject, {20, 400, 160, 160});
    ContainerLayoutObjectView* picture = Show(*graphic);
    EXPECT_FALSE(picture->HasEventPriority(nullptr, {10, 10})) << "a graphic";

    // A graphic lets every click through to what lies under it.
    EXPECT_TRUE(picture->GetBehavior()->ShouldPassEventToParent({10, 10}));
    EXPECT_FALSE(field->GetBehavior()->ShouldPassEventToParent({10, 10}));

    // Inside a group acting as one button, even through a plain group, the press is the button's.
    LayoutObject* buttons = window->GetLayout()->AddObject(LayoutObject::kGroupObject, photo->GetBounds());
    LayoutObject* inner = window->GetLayout()->AddObject(LayoutObject::kGroupObject, photo->GetBounds());
    ASSERT_TRUE(buttons && inner);
    buttons->SetFlag(LayoutObject::kButtonGroupFlag, true);
    inner->SetParentKey(buttons->GetKey());
    const_cast<LayoutObject*>(photo)->SetParentKey(inner->GetKey());
    EXPECT_FALSE(field->HasEventPriority(nullptr, {10, 10})) << "in a button group";
    const_cast<LayoutObject*>(photo)->SetParentKey(KTSerialKey<9>());

    // Photo keeps a value per record: with none found it has nothing to take
    // events for, unless it keeps one value for the whole table; in layout
    // mode the selection takes them all.
    ASSERT_FALSE(window->FindOmittedRecords().IsError());
    ASSERT_TRUE(window->GetRowSet()->IsEmpty());
    EXPECT_FALSE(field->HasEventPriority(nullptr, {10, 10})) << "no record found";
    auto* activeObjectView = dynamic_cast<ActiveObjectView*>(field->FindActiveObjectView());
    ASSERT_NE(activeObjectView, nullptr);
    activeObjectView->SetActiveView(field, nullptr, false);
    EXPECT_TRUE(field->HasEventPriority(nullptr, {10, 10})) << "no record found, the view being edited";
    activeObjectView->SetActiveView(nullptr, nullptr, false);
    Quarn::DBFieldCatalog* fields = photo->GetFieldSpec().GetFieldCatalog(window->GetFileUser());
    ASSERT_NE(fields, nullptr);
    Quarn::DBField definition(*fields, photo->GetFieldSpec().GetFieldKey());
    ASSERT_FALSE(definition.SetOptions(definition.GetOptions() | Quarn::DBField::kOptionGlobal).IsError());
    EXPECT_TRUE(field->HasEventPriority(nullptr, {10, 10})) << "no record found, one value for the table";
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    EXPECT_FALSE(field->HasEventPriority(nullptr, {10, 10})) << "layout mode";
}

// A file dropped on Photo, not being edited, goes into the current record at
// once: in a progress task named after the file, and written there for good.
// The container's own content dragged back onto it is refused and changes
// nothing.
TEST_F(ContainerViewTest, AFileDroppedOnAFieldNotBeingEditedIsWrittenInATaskNamedAfterIt) {
    const LayoutObject* photo = Photo();
    ASSERT_NE(photo, nullptr);
    ContainerLayoutObjectView* view = Show(*photo);
    Testing::TemporaryFolder folder;
    const std::string path = WriteBadge(folder);
    ASSERT_TRUE(window->GetCursor() && window->GetCursor()->IsValid());
    const Quarn::DBFieldSpec fieldSpec = photo->GetFieldSpec();
    Quarn::DBRecord record(window->GetFileUser(),
                           window->GetFileUser().GetTableAliasCatalog().GetBaseTableKey(fieldSpec.GetTableAliasKey()),
                           window->GetCursor()->GetRowKey());
    const auto stored = [&] {
        Quarn::DBData value;
        EXPECT_FALSE(record.GetFieldData(fieldSpec.GetFieldKey(), value, 1).IsError());
        return Quarn::DBBinaryData::FromValue(value);
    };
    const Quarn::DBBinaryData before = stored();
    ASSERT_NE(before.GetFileName(), u"image:badge.png");
    ASSERT_TRUE(view->GetBehavior()->CanBeDragTarget());

    // Photo's trigger counts in the record's Orders before the write.
    ASSERT_TRUE(MakeOrdersCountingScript(window->GetFileUser(), u"Count Drops"));
    window->GetLayout()->GetObjectStore().Get(photo->GetKey())->SetScriptTrigger({3, u"Count Drops", {}});
    const double orders = CurrentOrders(*window);
    TaskNotes notes;
    Quarn::TaskHandler* shown = Quarn::TaskHandler::GetCurrent();
    Quarn::TaskHandler::SetDefault(&notes);
    const FieldDrops::DragSourceRecord self = FieldDrops::RegisterDragSource({view->ID(), window, {}, 0});
    XDragRef* back = FileDrag(window->GetPlatformWindow(), path, FieldDrops::EncodeDragSourceRecord(self));
    const bool refused = !view->GetBehavior()->OnDragTargetDrop(back);
    XDrag::DisposeDrag(back);
    FieldDrops::UnregisterDragSource(self);
    const size_t tasksOfRefusal = notes.begun.size();
    XDragRef* drag = FileDrag(window->GetPlatformWindow(), path);
    const bool taken = view->GetBehavior()->OnDragTargetDrop(drag);
    XDrag::DisposeDrag(drag);
    Quarn::TaskHandler::SetDefault(shown);

    EXPECT_TRUE(refused) << "onto itself";
    EXPECT_EQ(tasksOfRefusal, 0u);
    ASSERT_TRUE(taken);
    EXPECT_EQ(notes.begun, (std::vector<std::pair<int32_t, Quarn::unistring>>{
                               {ContainerBrowseLayoutObjectBehavior::kDropWriteTask, u"badge.png"}}));
    const Quarn::DBBinaryData after = stored();
    EXPECT_EQ(after.GetFileName(), u"image:badge.png");
    ASSERT_GE(after.CountStreams(), 1);
    EXPECT_EQ(after.GetStream(0).type, Quarn::QuadChar::kType_PNG);
    EXPECT_EQ(CurrentOrders(*window), orders + 1) << "the object's trigger's script ran once, not for the refusal";
}

// A drag over Photo shows it as a drop target until the drag leaves or
// drops. A file dropped on Photo while it is edited goes into the entry's
// value as one undo step: undo puts back what the field held, and asked
// again brings the file back.
TEST_F(ContainerViewTest, ADropIntoTheEditedFieldIsOneUndoStepAndTheLookFollowsTheDrag) {
    const LayoutObject* photo = Photo();
    ASSERT_NE(photo, nullptr);
    ASSERT_TRUE(window->GetCursor() && window->GetCursor()->IsValid());
    ContainerLayoutObjectView* view = Show(*photo, window->GetCursor()->GetRowKey());
    Testing::TemporaryFolder folder;
    const std::string path = WriteBadge(folder);
    const ViewEvent click = Press();
    LayoutObjectBehavior& behavior = *view->GetBehavior();
    ASSERT_TRUE(behavior.EnterObject(&click));
    auto* active = dynamic_cast<ActiveObject*>(window->Quarn::OVWindowModel::GetActiveObject());
    ASSERT_NE(active, nullptr);
    const auto nameOf = [](const Quarn::DBData& value) { return Quarn::DBBinaryData::FromValue(value).GetFileName(); };
    const std::u16string before = nameOf(active->GetData());
    ASSERT_NE(before, u"image:badge.png");

    XDragRef* drag = FileDrag(window->GetPlatformWindow(), path);
    behavior.OnDragTargetEntered(drag);
    EXPECT_EQ(behavior.GetState(), Quarn::OVStyle::kDropTarget);
    behavior.OnDragTargetExited(drag);
    EXPECT_NE(behavior.GetState(), Quarn::OVStyle::kDropTarget);
    behavior.OnDragTargetEntered(drag);
    ASSERT_TRUE(behavior.OnDragTargetDrop(drag));
    XDrag::DisposeDrag(drag);
    EXPECT_NE(behavior.GetState(), Quarn::OVStyle::kDropTarget) << "a drop ends the look";

    EXPECT_EQ(nameOf(active->GetData()), u"image:badge.png");
    EXPECT_EQ(active->GetUndoOperation(), ProDropTargetSupport::kDropUndoOperation);
    ASSERT_TRUE(active->CanUndo());
    ASSERT_FALSE(active->DoUndo().IsError());
    EXPECT_EQ(nameOf(active->GetData()), before);
    ASSERT_FALSE(active->DoUndo().IsError());
    EXPECT_EQ(nameOf(active->GetData()), u"image:badge.png");
}

// A file dropped on Photo while another field of the same record is being
// edited joins that edit: the record stays open, Photo shows the file while
// the record does not hold it yet, and committing the record writes both
// values, reverting drops both.
TEST_F(ContainerViewTest, ADropOnAFieldOfTheRecordBeingEditedJoinsItsEdit) {
    const LayoutObject* photo = Photo();
    ASSERT_NE(photo, nullptr);
    ASSERT_TRUE(window->GetCursor() && window->GetCursor()->IsValid());
    const KTSerialKey<9> record = window->GetCursor()->GetRowKey();
    ContainerLayoutObjectView* view = Show(*photo, record);
    Testing::TemporaryFolder folder;
    const std::string path = WriteBadge(folder);
    const LayoutObject* firstName = nullptr;
    for (const auto& object : window->GetLayout()->GetObjectStore())
        if (object->GetType() == LayoutObject::kFieldObject &&
            object->GetFieldSpec().GetName(window->GetFileUser()) == u"First Name")
            firstName = object.get();
    ASSERT_NE(firstName, nullptr);
    const auto stored = [&](const LayoutObject& object) {
        const Quarn::DBFieldSpec fieldSpec = object.GetFieldSpec();
        Quarn::DBData value;
        EXPECT_FALSE(Quarn::DBRecord(window->GetFileUser(),
                                     window->GetFileUser().GetTableAliasCatalog().GetBaseTableKey(
                                         fieldSpec.GetTableAliasKey()),
                                     record)
                         .GetFieldData(fieldSpec.GetFieldKey(), value, 1)
                         .IsError());
        return value;
    };
    const auto fileName = [](const Quarn::DBData& value) { return Quarn::DBBinaryData::FromValue(value).GetFileName(); };
    const Quarn::unistring nameBefore = stored(*firstName).GetAsText();
    ASSERT_NE(fileName(stored(*photo)), u"image:badge.png");

    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "reverted");
        const std::u16string photoBefore = fileName(stored(*photo));
        ASSERT_FALSE(window->GotoObject(firstName->GetKey()).IsError());
        auto* active = dynamic_cast<ActiveObject*>(window->Quarn::OVWindowModel::GetActiveObject());
        ASSERT_TRUE(active && active->IsActive());
        ASSERT_FALSE(active->SetText(u"Zed").IsError());
        ASSERT_TRUE(view->GetBehavior()->CanBeDragTarget());

        XDragRef* drag = FileDrag(window->GetPlatformWindow(), path);
        const bool taken = view->GetBehavior()->OnDragTargetDrop(drag);
        XDrag::DisposeDrag(drag);
        ASSERT_TRUE(taken);
        EXPECT_TRUE(active->IsActive()) << "the record stays open";
        EXPECT_TRUE(active->IsDirty());
        EXPECT_EQ(fileName(stored(*photo)), photoBefore) << "not written before the edit is";
        manager.RefreshAllObjectData();
        EXPECT_EQ(fileName(view->GetRenderProxy()->GetDisplayData()), u"image:badge.png") << "shown meanwhile";

        ASSERT_FALSE((commit ? window->CommitRecord() : window->Abort()).IsError());
        EXPECT_FALSE(active->IsActive());
        EXPECT_EQ(fileName(stored(*photo)), commit ? u"image:badge.png" : photoBefore);
        EXPECT_EQ(stored(*firstName).GetAsText(), commit ? u"Zed" : nameBefore);
        manager.RefreshAllObjectData();
        EXPECT_EQ(fileName(view->GetRenderProxy()->GetDisplayData()), fileName(stored(*photo)));
    }
}

/// What the top-level view does for a drag begun in its window: asks the
/// source view for a promised flavour.
int32_t AskSourceView(uint32_t flavor, void* refCon, uint32_t item, XDragRef* drag) {
    auto* source = static_cast<IView*>(refCon);
    return source->OnDragSourceDataRequest(flavor, drag, item) ? 0 : XDrag::kBadDragFlavor;
}

std::pair<XDragRef*, bool> ContainerViewTest::DragOut(ContainerLayoutObjectView* view, const std::string& source) {
    XDragRef* made = nullptr;
    EXPECT_EQ(XDrag::NewDrag(window->GetPlatformWindow(), &made), 0);
    XDrag::SetDragSendProc(made, &AskSourceView, static_cast<IView*>(view));
    const bool offered =
        dynamic_cast<ContainerBrowseLayoutObjectBehavior&>(*view->GetBehavior()).AddContainerDragFlavors(made, source);
    return {made, offered};
}

// A drag begun on Photo while it is edited offers the record that names it,
// the list of its stream types and each of them promised; asked for, the
// picture's type yields the picture's bytes. Emptied, it offers nothing.
TEST_F(ContainerViewTest, DraggingAPictureOutOffersItsStreamsAndSuppliesThemOnRequest) {
    const LayoutObject* photo = Photo();
    ASSERT_NE(photo, nullptr);
    ASSERT_TRUE(window->GetCursor() && window->GetCursor()->IsValid());
    ContainerLayoutObjectView* view = Show(*photo, window->GetCursor()->GetRowKey());
    const Quarn::DBFieldSpec fieldSpec = photo->GetFieldSpec();
    Quarn::DBRecord record(window->GetFileUser(),
                           window->GetFileUser().GetTableAliasCatalog().GetBaseTableKey(fieldSpec.GetTableAliasKey()),
                           window->GetCursor()->GetRowKey());
    const auto store = [&](const Quarn::DBData& value) {
        ASSERT_FALSE(record.SetFieldData(fieldSpec.GetFieldKey(), value, 1).IsError());
        ASSERT_FALSE(record.Commit().IsError());
        manager.RefreshAllObjectData();
    };
    const auto drag = [&](const std::string& source) {
        XDragRef* made = nullptr;
        EXPECT_EQ(XDrag::NewDrag(window->GetPlatformWindow(), &made), 0);
        XDrag::SetDragSendProc(made, &AskSourceView, static_cast<IView*>(view));
        const bool offered =
            dynamic_cast<ContainerBrowseLayoutObjectBehavior&>(*view->GetBehavior()).AddContainerDragFlavors(made,
                                                                                                           source);
        return std::make_pair(made, offered);
    };
    const auto flavor = [](XDragRef* from, Quarn::QuadChar type) {
        int32_t size = 0;
        if (XDrag::GetFlavorDataSize(from, 1, type.GetValue(), &size) != 0) return std::optional<std::string>();
        std::string bytes(size_t(size), '\0');
        EXPECT_EQ(XDrag::GetFlavorData(from, 1, type.GetValue(), bytes.data(), &size, 0), 0);
        return std::optional<std::string>(bytes);
    };
    ViewEvent click{ViewEvent::Kind::MouseDown};
    click.button = ViewEvent::kLeftButton;
    click.location = {5, 5};

    IImage::Ptr image = IImage::CreateWithSize(3, 2);
    const std::vector<uint8_t> png = image->EncodePNG();
    Quarn::DBBinaryData picture;
    picture.AddStream(Quarn::QuadChar::kType_PNG, png);
    picture.AddStream(Quarn::StreamTypes::kType_REMO, {1, 2});
    Quarn::DBData value;
    picture.StoreInto(value);
    store(value);
    ASSERT_TRUE(view->GetBehavior()->EnterObject(&click));
    const FieldDrops::DragSourceRecord self = FieldDrops::RegisterDragSource({view->ID(), window, {}, 0});
    auto [out, offered] = drag(FieldDrops::EncodeDragSourceRecord(self));
    ASSERT_TRUE(offered);

    const std::optional<std::string> source = flavor(out, Quarn::QuadChar::FromValue(FieldDrops::DragSourceFlavor()));
    ASSERT_TRUE(source);
    const std::optional<FieldDrops::DragSource> named = FieldDrops::ResolveDragSource(source->data(), source->size());
    ASSERT_TRUE(named);
    EXPECT_EQ(named->view, view->ID());
    EXPECT_EQ(named->window, window);
    EXPECT_EQ(flavor(out, Quarn::QuadChar::kType_LIST), std::string(Quarn::QuadChar::kType_PNG.Bytes(), 4))
        << "the remote-only stream is left out";
    uint32_t flags = 0;
    ASSERT_EQ(XDrag::GetFlavorFlags(out, 1, Quarn::QuadChar::kType_PNG.GetValue(), &flags), 0);
    EXPECT_TRUE(flags & XDrag::kFlavorDataPromised);
    EXPECT_EQ(flavor(out, Quarn::QuadChar::kType_PNG), std::string(png.begin(), png.end()));
    EXPECT_FALSE(flavor(out, Quarn::StreamTypes::kType_REMO));
    XDrag::DisposeDrag(out);
    FieldDrops::UnregisterDragSource(self);

    auto* active = dynamic_cast<ActiveObject*>(window->Quarn::OVWindowModel::GetActiveObject());
    ASSERT_NE(active, nullptr);
    ASSERT_FALSE(active->SetContainerData(Quarn::DBData()).IsError());
    auto [empty, offeredEmpty] = drag("source");
    EXPECT_FALSE(offeredEmpty) << "an empty container";
    XDrag::DisposeDrag(empty);
}

// Hover follows the pointer over a container only while its field may be
// entered: with records found, or never with none.
TEST_F(ContainerViewTest, HoverNeedsARecordToEnter) {
    const LayoutObject* photo = Photo();
    ASSERT_NE(photo, nullptr);
    ContainerLayoutObjectView* view = Show(*photo);
    const auto hovered = [&] { return view->GetBehavior()->GetState() == OVStyle::kHover; };
    ViewEvent enter{ViewEvent::Kind::MouseEnter};
    ViewEvent leave{ViewEvent::Kind::MouseLeave};
    enter.location = leave.location = {5, 5};
    ASSERT_TRUE(window->IsWindowActive());

    view->GetBehavior()->OnMouseEnter(enter);
    EXPECT_TRUE(hovered()) << "records found";
    view->GetBehavior()->OnMouseLeave(leave);
    EXPECT_FALSE(hovered());

    ASSERT_FALSE(window->FindOmittedRecords().IsError());
    ASSERT_TRUE(window->GetRowSet()->IsEmpty());
    view->GetBehavior()->OnMouseEnter(enter);
    EXPECT_FALSE(hovered()) << "no record found";
}

// A sound dragged out of the container being edited is offered as its own
// stream and as a WAVE file, both promised; asked for, the WAVE is the sound
// converted.
// The picture that follows a drag of the content is what the content shows,
// faded to 0.7, placed where the content lies from the pointer.
TEST_F(ContainerViewTest, TheDragImageIsTheContentFaded) {
    const LayoutObject* photo = Photo();
    ASSERT_NE(photo, nullptr);
    ContainerLayoutObjectView* view = Show(*photo);
    HoldFile("plans.zip");
    view->UpdateChildView();
    ASSERT_NE(view->GetClipView(), nullptr);
    auto& behavior = dynamic_cast<ContainerBrowseLayoutObjectBehavior&>(*view->GetBehavior());
    const double scale = window->GetOperations().GetScreenScale();
    const ViewEvent press = Press();
    Quarn::CoordPoint origin;
    IImage::Ptr image = behavior.CreateContentDragImage(press, origin);
    ASSERT_TRUE(image);

    const Quarn::CoordRect content =
        view->GetClipView()->GetBoundingRectOfRectInTermsOfView(view->GetClipView()->GetBounds(), root);
    EXPECT_EQ(image->GetWidth(), int(std::ceil(double(content.width) * scale)));
    EXPECT_EQ(image->GetHeight(), int(std::ceil(double(content.height) * scale)));
    const Quarn::CoordPoint at = view->ConvertPointToView(press.location, root);
    EXPECT_DOUBLE_EQ(double(origin.x), (double(content.x) - double(at.x)) * scale);
    EXPECT_DOUBLE_EQ(double(origin.y), (double(content.y) - double(at.y)) * scale);

    IImage::Ptr shown = CreateImageFromViews(root, content, scale);
    ASSERT_TRUE(shown);
    int opaque = 0;
    for (int y = 0; y < shown->GetHeight(); ++y)
        for (int x = 0; x < shown->GetWidth(); ++x)
            if ((shown->GetPixel(x, y) >> 24) == 0xFF) {
                ++opaque;
                EXPECT_NEAR(double(image->GetPixel(x, y) >> 24), 0.7 * 255, 1.5);
            }
    EXPECT_GT(opaque, 0) << "the content shows something";

    // No content shown, no picture.
    mRenderer->source.object = nullptr;
    mRenderer->Reset();
    view->UpdateChildView();
    EXPECT_FALSE(behavior.CreateContentDragImage(press, origin));
}

TEST_F(ContainerViewTest, DraggingASoundOutOffersAWaveCopyMadeOnRequest) {
    const LayoutObject* photo = Photo();
    ASSERT_NE(photo, nullptr);
    ASSERT_TRUE(window->GetCursor() && window->GetCursor()->IsValid());
    ContainerLayoutObjectView* view = Show(*photo, window->GetCursor()->GetRowKey());
    // A format 2 sound resource: one buffer command pointing at a standard
    // header of four 8-bit samples at 11025 Hz.
    const std::vector<uint8_t> sound{0, 2, 0, 0, 0, 1, 0x80, 81, 0, 0, 0, 0, 0, 14, // one buffer command, header at 14
                                     0, 0, 0, 0, 0, 0, 0, 4, 0x2B, 0x11, 0, 0,          // 4 samples at 11025 Hz
                                     0, 0, 0, 0, 0, 0, 0, 0, 0, 60, 0x80, 0x90, 0x70, 0x80};
    const std::vector<uint8_t> wave = XSound::SndToWave(sound.data(), sound.size());
    ASSERT_FALSE(wave.empty());
    Quarn::DBBinaryData streams;
    streams.AddStream(Quarn::QuadChar::kType_snd, sound);
    Quarn::DBData value;
    streams.StoreInto(value);
    StoreInPhoto(value);
    ViewEvent click = Press();
    ASSERT_TRUE(view->GetBehavior()->EnterObject(&click));

    auto [out, offered] = DragOut(view, "source");
    ASSERT_TRUE(offered);
    EXPECT_EQ(FlavorOf(out, Quarn::QuadChar::kType_LIST), std::string(Quarn::QuadChar::kType_snd.Bytes(), 4));
    EXPECT_TRUE(IsPromised(out, Quarn::QuadChar::kType_snd));
    EXPECT_TRUE(IsPromised(out, Quarn::QuadChar::kType_WAVE));
    EXPECT_EQ(FlavorOf(out, Quarn::QuadChar::kType_snd), std::string(sound.begin(), sound.end()));
    EXPECT_EQ(FlavorOf(out, Quarn::QuadChar::kType_WAVE), std::string(wave.begin(), wave.end()));
    XDrag::DisposeDrag(out);
}

// A reference dragged out goes as its path; a referenced metafile is also
// promised, and supplied as a packet of its length and the file's bytes. A
// referenced file of another kind offers no metafile.
TEST_F(ContainerViewTest, AReferencedMetafileIsSuppliedAsAPacket) {
    const LayoutObject* photo = Photo();
    ASSERT_NE(photo, nullptr);
    ASSERT_TRUE(window->GetCursor() && window->GetCursor()->IsValid());
    ContainerLayoutObjectView* view = Show(*photo, window->GetCursor()->GetRowKey());
    Testing::TemporaryFolder folder;
    const std::string drawing = folder.Append("plan.emf");
    const std::string notes = folder.Append("notes.txt");
    XWinMetafileRecorder recorder(40, 30);
    recorder.FillRect({0, 0, 40, 30});
    const std::vector<uint8_t> recorded = recorder.GetBytes();
    std::ofstream(drawing, std::ios::binary)
        .write(reinterpret_cast<const char*>(recorded.data()), std::streamsize(recorded.size()));
    std::ofstream(notes) << "call back";

    struct Case {
        const char* name;
        Quarn::unistring reference;
        bool metafile;
    };
    const Case cases[] = {
        {"metafile", u"image:" + Quarn::unistring::FromUTF8(drawing), true},
        {"text file", u"file:" + Quarn::unistring::FromUTF8(notes), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quarn::DBData value;
        ASSERT_FALSE(value.SetAsText(c.reference).IsError());
        StoreInPhoto(value);
        ViewEvent click = Press();
        ASSERT_TRUE(view->GetBehavior()->EnterObject(&click));
        auto [out, offered] = DragOut(view, "source");
        ASSERT_TRUE(offered);
        const std::optional<std::string> path = FlavorOf(out, Quarn::QuadChar::kType_FPth);
        ASSERT_TRUE(path);
        EXPECT_EQ(path->size(), (c.reference.size() + 1) * 2);
        EXPECT_EQ(IsPromised(out, Quarn::QuadChar::kType_META), c.metafile);
        const std::optional<std::string> packet = FlavorOf(out, Quarn::QuadChar::kType_META);
        if (c.metafile) {
            ASSERT_TRUE(packet);
            ASSERT_EQ(packet->size(), recorded.size() + 4);
            uint32_t length = 0;
            std::memcpy(&length, packet->data(), 4);
            EXPECT_EQ(length, recorded.size());
            EXPECT_EQ(packet->substr(4), std::string(recorded.begin(), recorded.end()));
        } else {
            EXPECT_FALSE(packet);
        }
        XDrag::DisposeDrag(out);
        if (auto* active = dynamic_cast<ActiveObject*>(window->Quarn::OVWindowModel::GetActiveObject())) {
            ASSERT_FALSE(active->ExitObject(false).IsError());
        }
    }
}

// A double click on the container being edited opens what it refers to,
// which is handed to the shell (and refused there); a single click opens
// nothing. In a group that acts as one button the press only reaches the
// content's mouse-down hook: the content is not entered and nothing opens.
TEST_F(ContainerViewTest, ADoubleClickOpensTheReferencedFileOutsideAButtonGroup) {
    const LayoutObject* photo = Photo();
    ASSERT_NE(photo, nullptr);
    ASSERT_TRUE(window->GetCursor() && window->GetCursor()->IsValid());
    Testing::TemporaryFolder folder;
    const std::string notes = folder.Append("notes.txt");
    std::ofstream(notes) << "call back";
    Quarn::DBData value;
    ASSERT_FALSE(value.SetAsText(u"file:" + Quarn::unistring::FromUTF8(notes)).IsError());
    StoreInPhoto(value);
    LayoutObject* group = window->GetLayout()->AddObject(LayoutObject::kGroupObject, photo->GetBounds());
    ASSERT_NE(group, nullptr);
    group->SetFlag(LayoutObject::kButtonGroupFlag, true);

    struct Case {
        const char* name;
        int32_t clicks;
        bool inButtonGroup;
        bool opens;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"single", 1, false, false, {"mouse", "enter"}},
        {"double", 2, false, true, {"mouse", "enter"}},
        {"double in a button group", 2, true, false, {"mouse", "down"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const_cast<LayoutObject*>(photo)->SetParentKey(c.inButtonGroup ? group->GetKey() : KTSerialKey<9>());
        NotingContainerView* view = Show<NotingContainerView>(*photo, window->GetCursor()->GetRowKey());
        HoldFile("plans.zip");
        view->UpdateChildView();
        ViewEvent first = Press();
        ASSERT_TRUE(view->GetBehavior()->EnterObject(&first));
        (void)Win::TakeShellRequests();
        view->Child()->heard.clear();
        view->GetBehavior()->OnMouseDown(Press(c.clicks));
        EXPECT_EQ(view->Child()->heard, c.heard);
        const std::vector<Win::ShellRequest> asked = Win::TakeShellRequests();
        if (c.opens) {
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].file, std::u16string(Quarn::unistring::FromUTF8(notes)));
        } else {
            EXPECT_TRUE(asked.empty());
        }
        if (auto* active = dynamic_cast<ActiveObject*>(window->Quarn::OVWindowModel::GetActiveObject())) {
            ASSERT_FALSE(active->ExitObject(false).IsError());
        }
        view->RemoveFromParent();
    }
}

// Once the field is entered, the content child hears of each release and of
// the field being left, after the field itself has had them.
TEST_F(ContainerViewTest, TheContentHearsOfTheReleaseAndOfLeavingTheField) {
    const LayoutObject* photo = Photo();
    ASSERT_NE(photo, nullptr);
    ASSERT_TRUE(window->GetCursor() && window->GetCursor()->IsValid());
    NotingContainerView* view = Show<NotingContainerView>(*photo, window->GetCursor()->GetRowKey());
    HoldFile("plans.zip");
    view->UpdateChildView();
    NotingChild* child = view->Child();
    ASSERT_NE(child, nullptr);
    LayoutObjectBehavior& behavior = *view->GetBehavior();

    ViewEvent press = Press();
    ASSERT_TRUE(behavior.EnterObject(&press));
    behavior.SetState(OVStyle::kPressed, true);
    ViewEvent release{ViewEvent::Kind::MouseUp};
    release.button = ViewEvent::kLeftButton;
    release.location = {7, 9};
    child->heard.clear();
    behavior.OnMouseUp(release);
    EXPECT_EQ(child->heard, std::vector<std::string>{"mouse"});
    EXPECT_EQ(child->lastAt, release.location);
    EXPECT_NE(behavior.GetState(), OVStyle::kPressed);

    behavior.ExitObject(nullptr);
    EXPECT_EQ(child->heard, (std::vector<std::string>{"mouse", "exit"}));
    EXPECT_NE(behavior.GetState(), OVStyle::kFocus);
    if (auto* active = dynamic_cast<ActiveObject*>(window->Quarn::OVWindowModel::GetActiveObject())) {
        ASSERT_FALSE(active->ExitObject(false).IsError());
    }
}

// A click enters the object through the content child where it lay on the
// layout: a view moved meanwhile gets the point in its new coordinates.
TEST_F(ContainerViewTest, TheChildEntersWhereTheClickLayOnTheLayout) {
    const LayoutObject* photo = Photo();
    ASSERT_NE(photo, nullptr);
    ASSERT_TRUE(window->GetCursor() && window->GetCursor()->IsValid());
    NotingContainerView* view = Show<NotingContainerView>(*photo, window->GetCursor()->GetRowKey());
    HoldFile("plans.zip");
    const ViewEvent press = Press();
    const Quarn::CoordPoint at = view->ConvertPointToView(press.location, root);

    Quarn::CoordRect frame = view->GetFrame();
    frame.x += 10;
    frame.y += 20;
    view->SetFrame(frame);
    view->ActivateChild(at, &press);
    ASSERT_NE(view->Child(), nullptr) << "made on the click";
    EXPECT_EQ(view->Child()->heard, std::vector<std::string>{"enter"});
    EXPECT_EQ(view->Child()->lastAt, (Quarn::CoordPoint{press.location.x - 10, press.location.y - 20}));

    // Through the behaviour, in the field entered: the child hears of the
    // press and enters at the same point.
    ViewEvent first = Press();
    ASSERT_TRUE(view->GetBehavior()->EnterObject(&first));
    view->Child()->heard.clear();
    view->GetBehavior()->OnMouseDown(press);
    EXPECT_EQ(view->Child()->heard, (std::vector<std::string>{"mouse", "enter"}));
    EXPECT_EQ(view->Child()->lastAt, press.location);
    if (auto* active = dynamic_cast<ActiveObject*>(window->Quarn::OVWindowModel::GetActiveObject())) {
        ASSERT_FALSE(active->ExitObject(false).IsError());
    }
}

// A drag's flavours are collected as it comes over a container: a file with
// the record of a drag begun in this program shows both. The record names
// its source, so only the container the drag began in refuses it.
TEST_F(ContainerViewTest, ADragsFlavoursAreCollectedAndItsRecordNamesTheContainerItLeft) {
    const LayoutObject* photo = Photo();
    ASSERT_NE(photo, nullptr);
    ContainerLayoutObjectView* view = Show(*photo);
    auto& behavior = dynamic_cast<ContainerBrowseLayoutObjectBehavior&>(*view->GetBehavior());
    Testing::TemporaryFolder folder;
    const std::string path = WriteBadge(folder);
    const uint32_t file = XScrap::GetFlavorBit(Quarn::QuadChar::kType_HDrop);
    const uint32_t record = XScrap::GetFlavorBit(Quarn::QuadChar::kType_DragSourceInfo);
    ASSERT_NE(record, 0u);

    const FieldDrops::DragSourceRecord self = FieldDrops::RegisterDragSource({view->ID(), window, {}, 0});
    XDragRef* back = FileDrag(window->GetPlatformWindow(), path, FieldDrops::EncodeDragSourceRecord(self));
    behavior.OnDragTargetEntered(back);
    EXPECT_EQ(behavior.GetFlavorMask(), file | record);
    behavior.OnDragTargetExited(back);
    XDragRef* plain = FileDrag(window->GetPlatformWindow(), path);
    behavior.OnDragTargetEntered(plain);
    EXPECT_EQ(behavior.GetFlavorMask(), file);
    behavior.OnDragTargetExited(plain);
    XDrag::DisposeDrag(plain);
    EXPECT_FALSE(behavior.OnDragTargetDrop(back)) << "its own content, after another drag came over it";
    XDrag::DisposeDrag(back);
    FieldDrops::UnregisterDragSource(self);

    const FieldDrops::DragSourceRecord other = FieldDrops::RegisterDragSource({view->ID() + 1, window, {}, 0});
    XDragRef* elsewhere = FileDrag(window->GetPlatformWindow(), path, FieldDrops::EncodeDragSourceRecord(other));
    behavior.OnDragTargetEntered(elsewhere);
    EXPECT_TRUE(behavior.OnDragTargetDrop(elsewhere)) << "a drag from another view";
    XDrag::DisposeDrag(elsewhere);
    FieldDrops::UnregisterDragSource(other);
}

// Dragging the content out of the container being edited: the layout's
// controller learns where the drag starts and, while it runs, where the
// pointer is; once it ends, the layout follows it no more.
TEST_F(ContainerViewTest, TheLayoutFollowsADragOutOfItsContainer) {
    const LayoutObject* photo = Photo();
    ASSERT_NE(photo, nullptr);
    ASSERT_TRUE(window->GetCursor() && window->GetCursor()->IsValid());
    Quarn::DBBinaryData picture;
    const std::vector<uint8_t> png = IImage::CreateWithSize(3, 2)->EncodePNG();
    picture.AddStream(Quarn::QuadChar::kType_PNG, png);
    Quarn::DBData value;
    picture.StoreInto(value);
    StoreInPhoto(value);
    BuildWindowViews();
    LayoutViewController* controller = window->GetLayoutViewController();
    ASSERT_NE(controller, nullptr);
    LayoutView* layoutView = controller->GetLayoutView();
    std::function<ContainerLayoutObjectView*(IView*)> search = [&](IView* at) -> ContainerLayoutObjectView* {
        auto* found = dynamic_cast<ContainerLayoutObjectView*>(at);
        if (found && found->GetLayoutObject() == photo) return found;
        for (IView* child : at->GetChildren())
            if (ContainerLayoutObjectView* inside = search(child)) return inside;
        return nullptr;
    };
    ContainerLayoutObjectView* view = search(layoutView);
    ASSERT_NE(view, nullptr);
    TopLevelViewWin32* top = window->GetWindowController()->GetTopLevelView()->GetTopLevelView();
    const HWND host = window->GetWindowController()->GetTopLevelView()->GetSafeHwnd();
    ViewEvent press = Press();
    ASSERT_TRUE(view->GetBehavior()->EnterObject(&press));
    const auto dragOut = [&](const std::vector<POINT>& moves) {
        for (const POINT& at : moves)
            ::PostMessageW(host, WM_MOUSEMOVE, MK_LBUTTON, LPARAM((uint32_t(uint16_t(at.y)) << 16) | uint16_t(at.x)));
        ::PostMessageW(host, WM_KEYDOWN, WPARAM(VK_ESCAPE), 0);
        view->GetBehavior()->OnMouseDragBegin(press);
    };

    dragOut({});
    const Quarn::CoordPoint start = view->ConvertPointToView(press.location, top);
    EXPECT_EQ(controller->GetTrackPoint(), start);
    EXPECT_EQ(controller->GetTrackAnchor(), start);
    EXPECT_FALSE(layoutView->IsTrackingSourceDrag());

    dragOut({{30, 60}, {40, 70}});
    EXPECT_EQ(controller->GetTrackPoint(), (Quarn::CoordPoint{40, 70}));
    EXPECT_EQ(controller->GetTrackAnchor(), (Quarn::CoordPoint{40, 70}));
    EXPECT_FALSE(layoutView->IsTrackingSourceDrag());

    // Over the window with no drag of the layout's own, the point is nobody's.
    top->TrackDragPoint({50, 50});
    EXPECT_EQ(controller->GetTrackPoint(), (Quarn::CoordPoint{40, 70}));
    if (auto* active = dynamic_cast<ActiveObject*>(window->Quarn::OVWindowModel::GetActiveObject())) {
        ASSERT_FALSE(active->ExitObject(false).IsError());
    }
}

// While a drag begun in the layout runs, a pointer held within 8 points of
// the edge of the shown content, or beyond it, scrolls the layout each tick
// by four times the distance past that margin; further in it does not.
TEST_F(ContainerViewTest, APointerHeldNearTheEdgeDuringADragScrollsTheLayout) {
    ::MoveWindow(window->GetPlatformWindow(), 0, 0, 420, 180, TRUE);
    BuildWindowViews();
    LayoutViewController* controller = window->GetLayoutViewController();
    ASSERT_NE(controller, nullptr);
    LayoutView* layoutView = controller->GetLayoutView();
    ScrollView* scrollView = layoutView->GetEnclosingScrollView();
    ASSERT_NE(scrollView, nullptr);
    IView* content = scrollView->GetContentView();
    IView* top = layoutView->GetTopLevelView();
    ASSERT_GE(double(scrollView->GetMaxScrollPos().y), 8.0) << "the layout is taller than the window";
    scrollView->ScrollTo({0, 0});
    const Quarn::CoordRect shown = content->GetBounds();
    const auto holdAt = [&](Quarn::CoordPoint at) {
        controller->SetTrackPoint(content->ConvertPointToView(at, top));
        return controller->OnDragTimer(LayoutView::kBrowseDragTimer);
    };
    const double middle = double(shown.x) + double(shown.width) / 2;

    EXPECT_FALSE(holdAt({middle, double(shown.Bottom()) - 9}));
    EXPECT_EQ(double(scrollView->GetCurScrollPos().y), 0.0);
    EXPECT_TRUE(holdAt({middle, double(shown.Bottom()) - 6}));
    EXPECT_EQ(double(scrollView->GetCurScrollPos().y), 8.0) << "2 past the margin, four times";
    EXPECT_FALSE(controller->OnDragTimer(LayoutView::kNewFieldTimer)) << "no tool is tracked";
    EXPECT_EQ(double(scrollView->GetCurScrollPos().y), 8.0);
}

// What a container shows is made for the size it has on the screen: the
// window's zoom is the renderer's scale.
TEST_F(ContainerViewTest, PicturesAreMadeForTheWindowsZoom) {
    const LayoutObject* photo = Photo();
    ASSERT_NE(photo, nullptr);
    ContainerLayoutObjectView* view = Show(*photo);
    struct Probe : ProContainerRenderer {
        using ProContainerRenderer::ProContainerRenderer;
        double ScaleRead() {
            Source source;
            ReadSource(source, false);
            return source.pixelScale;
        }
    } probe(view->GetRenderProxy());
    window->RetainScaleFactor(1.5);
    const double zoomed = probe.ScaleRead();
    window->RetainScaleFactor(1.0);
    EXPECT_EQ(zoomed, 1.5);
    EXPECT_EQ(probe.ScaleRead(), 1.0);
}

// Objects added to or taken from the layout drop what the container's
// renderer loaded, so that the content is loaded again; while the layout's
// objects stay as they are, what was loaded is kept.
TEST_F(ContainerViewTest, ChangedLayoutObjectsHaveTheContentLoadedAgain) {
    const LayoutObject* photo = Photo();
    ASSERT_NE(photo, nullptr);
    ContainerLayoutObjectView* view = Show(*photo);
    HoldFile("plans.zip");
    LayoutObjectBehavior& behavior = *view->GetBehavior();
    ASSERT_EQ(behavior.GetLayoutObject(), photo);
    ASSERT_EQ(mRenderer->GetContentKind(), ContainerRenderer::kFileIcon);
    const int32_t loads = mRenderer->loads;

    ASSERT_EQ(behavior.GetLayoutObject(), photo);
    EXPECT_EQ(mRenderer->GetContentKind(), ContainerRenderer::kFileIcon);
    EXPECT_EQ(mRenderer->loads, loads) << "layout unchanged";

    LayoutObject* added = window->GetLayout()->AddObject(LayoutObject::kGroupObject, photo->GetBounds());
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(behavior.GetLayoutObject(), photo);
    EXPECT_EQ(mRenderer->GetContentKind(), ContainerRenderer::kFileIcon);
    EXPECT_EQ(mRenderer->loads, loads + 1) << "object added";

    ASSERT_TRUE(window->GetLayout()->GetObjectStore().Remove(added->GetKey()));
    ASSERT_EQ(behavior.GetLayoutObject(), photo);
    EXPECT_EQ(mRenderer->GetContentKind(), ContainerRenderer::kFileIcon);
    EXPECT_EQ(mRenderer->loads, loads + 2) << "object removed";
}

} // namespace

