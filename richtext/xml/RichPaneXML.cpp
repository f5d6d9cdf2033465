/*
 * Saves the document of a pane as an XML tree, and reads such a tree back either in place of the
 * document or into it at an item position. Saving fills a local tree in the order meta, style,
 * bullets, print, document and then writes it out. Both ways of reading parse first, so a parse
 * error leaves the document untouched, and then run ReadInto inside ReadAndFormat. The component
 * keeps two things between calls: the meta element, and the image lists that loaded items and list
 * styles point to.
 */
#include "richtext/xml/RichPaneXML.h"

#include "richtext/model/RPBulletItem.h"
#include "richtext/model/RPStyleList.h"
#include "richtext/view/RichPane.h"
#include "richtext/xml/RPXMLLayout.h"

#include <algorithm>
#include <set>

namespace richtext {

namespace {

using TImageListSet = std::set<const gui::TCustomImageList*>;

// The image lists the pictures of Data and of its sub-documents show.
void CollectShownImageLists(TCustomRPData& Data, TImageListSet& Used) {
    for (int32_t i = 0; i < Data.GetItemCount(); ++i) {
        // Recursion is needed because a bullet inside a sub-document shows its list just as a
        // top-level one does; missing it would let DropUnusedImageLists free a list in use.
        TCustomRPItemInfo& item = *Data.GetItem(i);
        if (const auto* bullet = dynamic_cast<const TRPBulletItemInfo*>(&item))
            Used.insert(bullet->ImageList);
        std::unique_ptr<TRPStoreSubRPData> store;
        for (TCustomRPData* sub = item.GetSubRPData(store, rpdpFirst); sub;
             sub = item.GetSubRPData(store, rpdpNext))
            CollectShownImageLists(*sub, Used);
    }
}

} // namespace

RTL_DEFINE_CLASS(TRichPaneXML, rtl::TComponent);

TRichPaneXML::TRichPaneXML() : meta_(std::make_unique<TXMLTag>("meta", nullptr, nullptr)) {
    gui::RegisterGraphicClasses(); // the picture classes documents name
}

TRichPaneXML::~TRichPaneXML() = default;

void TRichPaneXML::Notification(IRPXMLPane& Pane, TOperation Operation) {
    // Only the pane in use is forgotten; the removal of another one changes nothing.
    if (Operation == opRemove && RichPane == &Pane) RichPane = nullptr;
}

void TRichPaneXML::SaveToStream(rtl::TStream& Stream) {
    // Must come before the data is read, so that text still in an open cell editor is part of what
    // is saved.
    if (TCustomRichPane* control = RichPane ? RichPane->GetRichPaneControl() : nullptr)
        control->WriteBackCellEditor();
    TXMLTree tree(Encoding);
    tree.BaseFilePath = BaseFilePath;
    // The tree owns its elements through pointers, so this reference and those of the children
    // below stay valid while more are added.
    TXMLTag& root = *tree.Items.AddTag(RootElement, &tree, &tree);
    const TCustomRPData* data = RichPane ? &RichPane->GetPaneData() : nullptr;
    const TRPStyle* style = data ? data->GetRPStyle() : nullptr;
    // Without a pane or a style the tree keeps its bare root, which is still written and can be
    // parsed again.
    if (style) {
        const int32_t cp = style->DefCodePage;
        // The tree gets a copy: Meta stays the component's own.
        if (!meta_->Value.empty() || meta_->Items.Count() > 0)
            root.Items.Add(meta_->Clone(&tree, &root));
        if (SaveStyles)
            RPXMLWriteStyles(*root.AddChild("style", cp), *style, SaveStyleNames, SaveImgToFiles,
                             BaseFilePath);
        TBulletList bullets;
        TImgListList pool;
        // Runs before the body is written, because the body's context points to the bullets
        // gathered here. An empty pool leaves out the "bullets" element.
        RPXMLCollectBullets(*data, bullets, pool, data->GetItemCount() - 1, 0);
        if (pool.Count() > 0)
            RPXMLWriteBullets(pool, *root.AddChild("bullets", cp), SaveImgToFiles, BaseFilePath);
        if (SavePrint && RPPrint) RPXMLWritePrint(*root.AddChild("print", cp), *RPPrint);
        TXMLTag& document = *root.AddChild("document", cp);
        document.AddAttr("stringtags", data->TagsArePChars() ? "1" : "0");
        if (SaveBackground)
            if (TCustomRichPane* control = RichPane->GetRichPaneControl())
                RPXMLWriteLayout(document, *control, RichPane->GetEditorOptions(), SaveImgToFiles,
                                 BaseFilePath);
        TRPXMLWriteContext context;
        context.RPData = data;
        context.Style = style;
        context.Defaults = {DefaultStyleNo, DefaultParaNo, DefaultVAlign, DefaultBreakColor,
                            DefaultBreakWidth};
        context.TagsAreTexts = data->TagsArePChars();
        context.UseStyleNames = UseStyleNames;
        context.SaveImgToFiles = SaveImgToFiles;
        context.BasePath = BaseFilePath;
        context.Bullets = &bullets;
        if (SaveLineBreaks) context.LineBreaks = RichPane->GetFormattedData();
        if (OnSaveControl)
            context.OnSaveControl = [this](rtl::TComponent& c, std::string& s) {
                OnSaveControl(*this, c, s);
            };
        if (OnUnknownItem)
            context.OnUnknownItem = [this](TCustomRPData& d, int32_t n, TCustomRPItemInfo& i,
                                           TXMLTag& node) { OnUnknownItem(*this, d, n, i, node); };
        RPXMLWriteBody(document, context);
    }
    tree.SaveToStream(Stream, WantTabs);
}

// The returned root belongs to Tree, so Tree must outlive its use. Throws when the parse stopped
// early or no top-level element bears the name RootElement, letter case ignored.
TXMLTag& TRichPaneXML::ParseRoot(TXMLTree& Tree, rtl::TStream& Stream) const {
    Tree.BaseFilePath = BaseFilePath;
    Tree.LoadFromStream(Stream);
    if (!Tree.ParseError.empty()) throw ERichPaneXMLError(Tree.ParseError);
    TXMLTag* root = Tree.Items.FindTag(RootElement);
    if (!root) throw ERichPaneXMLError("No root element");
    return *root;
}

// Runs Read and lays out the document whether or not Read succeeds; RichPane must be set. The
// caller always gets the error of Read, even if laying out the partial document fails as well.
template <class F> void TRichPaneXML::ReadAndFormat(F Read) {
    try {
        Read();
    } catch (...) {
        // What was read before the error is shown, laid out.
        try {
            RichPane->FormatDocument();
        } catch (...) {
            // A partial document that cannot be laid out is dropped, so the pane is not left
            // showing unformatted items.
            RichPane->ClearDocument();
        }
        // The inner handler has ended here, so this rethrows the error from Read and not the one
        // from formatting.
        throw;
    }
    RichPane->FormatDocument();
}

void TRichPaneXML::LoadFromStream(rtl::TStream& Stream) {
    TXMLTree tree(Encoding);
    TXMLTag& root = ParseRoot(tree, Stream);
    // Comes after the parse, so a bad stream raises its error even with no pane attached.
    if (!RichPane) return;
    std::unique_ptr<TXMLTag> meta;
    if (const TXMLTag* found = root.Items.FindTag("meta")) meta = root.Items.Extract(found);
    // A file without a meta element resets it to an empty one; that of the previous document is
    // not kept.
    meta_ = meta ? std::move(meta) : std::make_unique<TXMLTag>("meta", nullptr, nullptr);
    // Both pointers lead into the local tree, which is gone when this call returns.
    meta_->Parent = nullptr;
    meta_->Tree = nullptr;
    RichPane->ClearDocument();
    int32_t itemNo = 0;
    // The pictures of the documents loaded before go with them.
    TRPFinally tidy([this] { DropUnusedImageLists(); });
    ReadAndFormat([&] { ReadInto(root, StyleLoadingMode, true, itemNo); });
}

// Frees the kept image lists that neither an item nor a list style level points to. These are
// plain pointers, so each place that can show a list must be collected before the erase. Inserting
// does not call this, so its lists stay at least until the next load.
void TRichPaneXML::DropUnusedImageLists() {
    if (!RichPane) return;
    TCustomRPData& data = RichPane->GetPaneData();
    TImageListSet used;
    CollectShownImageLists(data, used);
    if (const TRPStyle* style = data.GetRPStyle()) {
        const TRPListInfos& lists = style->GetListStyles();
        for (int32_t i = 0; i < lists.Count(); ++i)
            for (int32_t l = 0; l < lists.GetItem(i)->Levels.Count(); ++l)
                used.insert(lists.GetItem(i)->Levels.GetItem(l)->GetImageList());
    }
    std::erase_if(imageLists_, [&](const auto& list) { return !used.contains(list.get()); });
}

void TRichPaneXML::InsertFromStream(rtl::TStream& Stream) {
    int32_t itemNo = RichPane ? RichPane->GetInsertionItemNo() : 0;
    InsertFromStreamAt(Stream, itemNo);
}

void TRichPaneXML::InsertFromStreamAt(rtl::TStream& Stream, int32_t& ItemNo) {
    TXMLTree tree(Encoding);
    const TXMLTag& root = ParseRoot(tree, Stream);
    if (!RichPane) return;
    // With 10 items, 25 becomes 10 (append) and -3 becomes 0.
    ItemNo = std::clamp(ItemNo, 0, RichPane->GetPaneData().GetItemCount());
    ReadAndFormat([&] { ReadInto(root, InsStyleLoadingMode, false, ItemNo); });
}

// Reads styles, then bullets, then the body, since the body needs the maps and the pool filled
// before it. ApplyTagMode is true for a whole load and false for an insertion, which leaves print,
// layout and tag settings alone. ItemNo goes in as the insertion position and comes out as the
// position the body reader reached.
void TRichPaneXML::ReadInto(const TXMLTag& Root, TStyleLoadingMode Mode, bool ApplyTagMode,
                            int32_t& ItemNo) {
    TCustomRPData& data = RichPane->GetPaneData();
    TRPStyle* style = data.GetRPStyle();
    if (!style) return;
    // Another user's body may claim, with all its pictures together, the
    // pixels of one picture of the largest size.
    int64_t pixelBytesLeft = gui::kMaxGraphicBytes;
    // Copies of files share the one counter through its pointer, so styles, bullets, background
    // and body draw on a single allowance, renewed for each read. A null pointer means no counter
    // is passed.
    const TRPXMLFiles files{BaseFilePath, Untrusted, Untrusted ? &pixelBytesLeft : nullptr};
    TRPIntegerList textMap, paraMap, listMap;
    RPXMLReadStyles(Root.Items.FindTag("style"), *style, Mode, listMap, paraMap, textMap, files,
                    imageLists_);
    TImgListList pool;
    if (const TXMLTag* bullets = Root.Items.FindTag("bullets"))
        RPXMLReadBullets(pool, *bullets, files);
    // The pool's lists live with the component, since the items show them.
    struct KeepPool {
        TImgListList& pool;
        TRPXMLImageLists& kept;
        // Runs on each way out, including the return for a missing document and an error in the
        // body. Being declared after the pool, it is destroyed first, while the pool still holds
        // its lists.
        ~KeepPool() {
            for (auto& list : pool.TakeAll())
                kept.push_back(std::move(list));
        }
    } keepPool{pool, imageLists_};
    // Settings of the control and its printing come with a whole load only.
    if (ApplyTagMode && LoadPrint && RPPrint)
        if (const TXMLTag* print = Root.Items.FindTag("print")) RPXMLReadPrint(*print, *RPPrint);
    const TXMLTag* document = Root.Items.FindTag("document");
    if (!document) return;
    if (ApplyTagMode && LoadBackground)
        if (TCustomRichPane* control = RichPane->GetRichPaneControl())
            RPXMLReadLayout(*document, *control, RichPane->GetEditorOptions(), files);
    const TXMLAttr* tags = document->Attributes.FindAttr("stringtags");
    if (ApplyTagMode && LoadTagMode && tags) {
        // Has to precede the setting of TagsAreTexts below, which takes the mode from the data. A
        // value other than "1" or "0" leaves the mode as it was.
        TRPOptions options = data.GetOptions();
        if (tags->Value == "1") options.Include(rpoTagsArePChars);
        if (tags->Value == "0") options.Exclude(rpoTagsArePChars);
        data.SetOptions(options);
    }
    TRPXMLReadContext context;
    context.RPData = &data;
    context.Style = style;
    context.TextMap = &textMap;
    context.ParaMap = &paraMap;
    context.ListMap = &listMap;
    context.TagsAreTexts = data.TagsArePChars();
    context.Pool = &pool;
    context.Files = files;
    context.ImageLists = &imageLists_;
    context.ParentControl = RichPane->GetPaneControl();
    if (OnLoadControl)
        context.OnLoadControl = [this](const std::string& s, std::unique_ptr<rtl::TComponent>& c) {
            OnLoadControl(*this, s, c);
        };
    if (OnUnknownTag)
        context.OnUnknownTag = [this](const TXMLTag& node, TCustomRPData& d, int32_t n) {
            OnUnknownTag(*this, node, d, n);
        };
    context.Index = ItemNo;
    try {
        RPXMLReadBody(*document, context);
    } catch (...) {
        // The caller learns how far the reading came even when it fails, as on the normal path.
        ItemNo = context.Index;
        throw;
    }
    ItemNo = context.Index;
}

// Sets the component up for chat messages. With ReceivedBodies false only the form of the output
// is set, and the reading options keep whatever they had, even from an earlier call with true.
void RPXMLUseChatForm(TRichPaneXML& Component, bool ReceivedBodies) {
    Component.RootElement = "book";
    Component.Encoding = "windows-1250";
    Component.SaveStyles = true;
    Component.SaveStyleNames = true;
    Component.SaveImgToFiles = false;
    Component.WantTabs = false;
    if (!ReceivedBodies) return;
    Component.StyleLoadingMode = slmReplace;
    Component.LoadTagMode = true;
    Component.UseStyleNames = false;
    Component.DefaultStyleNo = 0;
    Component.DefaultParaNo = 0;
    // Makes ReadInto count picture pixels against its allowance.
    Component.Untrusted = true;
}

} // namespace richtext
