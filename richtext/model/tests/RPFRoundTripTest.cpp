// Round trips of RPF: random documents with every item kind, styles,
// checkpoints, tags, layout, background, properties and page parameters
// saved, loaded into a document with another style sheet and saved again
// give the same bytes, in every save option; the same for a selection and
// a printed page. The documents written here also seed the reader's fuzz
// target.
#include "richtext/model/tests/RPFTestSupport.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/Jpeg.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "richtext/model/RPTabItem.h"

#include <filesystem>
#include <fstream>

using namespace richtext;
using namespace richtext::testing;

namespace {

struct SaveOptions {
    bool Binary;
    bool PicturesBody;
    bool StyleNames;
    bool TextTags;
};

std::string Describe(const SaveOptions& o) {
    return std::string(o.Binary ? "binary" : "text") + (o.PicturesBody ? " pictures" : "") +
           (o.StyleNames ? " names" : "") + (o.TextTags ? " text-tags" : "");
}

std::vector<SaveOptions> AllSaveOptions() {
    std::vector<SaveOptions> all;
    for (int bits = 0; bits < 16; ++bits)
        all.push_back({(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0});
    return all;
}

// The image list of bullets and hot spots, known to every document.
gui::TImageList& Images() {
    static gui::TImageList* images = [] {
        auto* list = new gui::TImageList;
        list->Tag = 7;
        list->Add(gui::TBitmap(16 * 3, 16));
        return list;
    }();
    return *images;
}

// A document of the test sheet with everything a whole save and load keep;
// pictures saved without their bodies come back from the application.
class TDocument {
public:
    explicit TDocument(const SaveOptions& o) : data(&sheet) {
        data.SuppliesPictures = true;
        data.ImageLists.push_back(&Images());
        data.RPFOptions = {rpfoSaveTextStyles,    rpfoSaveParaStyles,   rpfoSaveLayout,
                           rpfoLoadLayout,        rpfoSaveBack,         rpfoLoadBack,
                           rpfoSaveDocProperties, rpfoLoadDocProperties};
        if (o.Binary) data.RPFOptions.Include(rpfoSaveBinary);
        if (o.PicturesBody) data.RPFOptions.Include(rpfoSavePicturesBody);
        if (o.StyleNames) data.RPFOptions.Include(rpfoUseStyleNames);
        if (o.TextTags) data.Options.Include(rpoTagsArePChars);
    }

    std::string Save() { return SaveToString(data, 0, &background, &layout, gui::clYellow); }
    bool Load(const std::string& bytes) {
        return LoadFromString(data, bytes, &background, &layout);
    }

    TRPStyle sheet;
    TRPFTestData data;
    TRPBackground background{true};
    TRPLayoutInfo layout;
};

void FillExtras(TDocument& doc, uint32_t seed) {
    doc.data.Properties.Add("author=R\u00e1d\r\nsecond line");
    doc.data.Properties.Add("empty=");
    TRPDocParameters& parameters = *doc.data.GetDocParameters(true);
    parameters.LeftMargin = 2 + seed % 3;
    parameters.Orientation = poLandscape;
    parameters.ZoomPercent = 150;
    doc.layout.LeftMargin = 5;
    doc.layout.MaxTextWidth = 600 + static_cast<int32_t>(seed);
    doc.layout.BiDiMode = rpbdRightToLeft;
    doc.background.Style = bsTiled;
    if (seed % 2 == 0) {
        auto bitmap = std::make_unique<gui::TBitmap>(3, 2);
        bitmap->Canvas().Brush.Color = gui::clRed;
        bitmap->Canvas().FillRect({0, 0, 3, 2});
        doc.background.SetImage(std::move(bitmap));
    } else {
        gui::TBitmap source(4, 4);
        auto jpeg = std::make_unique<gui::TJPEGImage>();
        jpeg->Assign(source);
        doc.background.SetImage(std::move(jpeg));
    }
}

class RPFRoundTrip : public GuiTest {};

} // namespace

TEST_F(RPFRoundTrip, RandomDocumentsSaveLoadSaveGiveTheSameBytesInEveryOption) {
    for (const SaveOptions& options : AllSaveOptions())
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(Describe(options) + " seed " + std::to_string(seed));
            TDocument original(options);
            FillTestSheet(original.sheet);
            TRandomDocumentBuilder(seed).Build(original.data, 40 + static_cast<int32_t>(seed) * 5,
                                               &Images());
            FillExtras(original, seed);
            const std::string first = original.Save();
            ASSERT_NE(first, "<write failed>");

            TDocument copy(options); // its own, default style sheet
            ASSERT_TRUE(copy.Load(first));
            EXPECT_TRUE(copy.data.Warnings.Empty());
            EXPECT_EQ(copy.data.GetItemCount(), original.data.GetItemCount());
            EXPECT_EQ(copy.data.CPCount, original.data.CPCount);
            EXPECT_EQ(copy.sheet.GetTextStyles().Count(), original.sheet.GetTextStyles().Count());
            ASSERT_EQ(copy.Save(), first);
        }
}

TEST_F(RPFRoundTrip, ItemsComeBackWithTheirPropertiesAndTexts) {
    TDocument original({false, false, false, true});
    FillTestSheet(original.sheet);
    TRandomDocumentBuilder(7).Build(original.data, 80, &Images());
    TDocument copy({false, false, false, true});
    ASSERT_TRUE(copy.Load(original.Save()));
    ASSERT_EQ(copy.data.GetItemCount(), original.data.GetItemCount());
    for (int32_t i = 0; i < original.data.GetItemCount(); ++i) {
        SCOPED_TRACE(i);
        const TCustomRPItemInfo& a = *original.data.GetItem(i);
        const TCustomRPItemInfo& b = *copy.data.GetItem(i);
        EXPECT_EQ(a.ClassType(), b.ClassType());
        EXPECT_EQ(a.StyleNo, b.StyleNo);
        EXPECT_EQ(a.ParaNo, b.ParaNo);
        EXPECT_EQ(a.ItemOptions, b.ItemOptions);
        EXPECT_EQ(a.Tag, b.Tag);
        EXPECT_EQ(original.data.GetRawItemText(i), copy.data.GetRawItemText(i));
        EXPECT_EQ(!a.Checkpoint, !b.Checkpoint);
        if (a.Checkpoint && b.Checkpoint) {
            EXPECT_EQ(a.Checkpoint->Name, b.Checkpoint->Name);
            EXPECT_EQ(a.Checkpoint->Tag, b.Checkpoint->Tag);
        }
        if (auto* label = dynamic_cast<const TRPLabelItemInfo*>(&a)) {
            EXPECT_EQ(label->Text, static_cast<const TRPLabelItemInfo&>(b).Text);
        }
    }
    EXPECT_EQ(copy.data.Properties.Count(), original.data.Properties.Count());
}

TEST_F(RPFRoundTrip, SelectionsAndPagesLoadAndSaveAgainUnchanged) {
    for (int32_t scope : {1, 2})
        for (uint32_t seed = 1; seed <= 6; ++seed)
            for (bool binary : {false, true}) {
                SCOPED_TRACE(std::to_string(scope) + (binary ? " binary" : " text") + " seed " +
                             std::to_string(seed));
                TDocument original({binary, false, false, false});
                FillTestSheet(original.sheet);
                TRandomDocumentBuilder(seed).Build(original.data, 60, &Images());
                const TRPFTestData& data = original.data;
                auto inside = [&](int32_t i) {
                    return data.GetItem(i)->StyleNo >= 0 ? std::min(2, data.GetItemEndOffset(i))
                                                         : 0;
                };
                // A page starts inside an item and keeps its first paragraph;
                // a pasted selection starts a paragraph of the document it
                // goes to, so it is taken from the start of one here.
                int32_t first = 10;
                if (scope == 1)
                    while (!data.IsParaStart(first))
                        ++first;
                const int32_t startOffs =
                    scope == 1 ? data.GetItemStartOffset(first) : inside(first);
                original.data.Select(first, startOffs, 45, inside(45));
                // Without the layout, whose continuation flags describe where
                // the part lay in its document.
                const std::string part = SaveToString(original.data, scope);

                TDocument copy({binary, false, false, false});
                ASSERT_TRUE(copy.Load(part));
                EXPECT_EQ(SaveToString(copy.data, scope), part);
            }
}

// A page that ends inside a text continuing a tab, a list marker or
// another text, in either save mode: loaded and saved again, the page
// gives the same bytes, also when written in the earlier form.
TEST_F(RPFRoundTrip, APageEndingInsideAContinuingTextSavesAgainUnchanged) {
    struct TCase {
        const char* what;
        void (*build)(TRPFTestData&);
    };
    const TCase cases[] = {
        {"after a tab",
         [](TRPFTestData& data) {
             data.AddText("before", 0, 0);
             auto tab = std::make_unique<TRPTabItemInfo>();
             tab->TextStyleNo = 1;
             tab->ParaNo = -1;
             data.AddItem({}, std::move(tab));
             data.AddText("after", 1, -1);
         }},
        {"after a marker",
         [](TRPFTestData& data) {
             data.AddText("before", 0, 0);
             data.SetItemListInfo(1, 1, false, 0, 1, 0);
             data.AddText("numbered", 0, -1);
         }},
        {"after a text",
         [](TRPFTestData& data) {
             data.AddText("before", 0, 0);
             data.AddText("middle", 0, 2);
             data.AddText("after", 1, -1);
         }},
    };
    for (const TCase& c : cases)
        for (bool binary : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (binary ? " binary" : " text"));
            TDocument original({binary, false, false, false});
            FillTestSheet(original.sheet);
            c.build(original.data);
            original.data.Select(0, 2, 2, 3);
            const std::string page = SaveToString(original.data, 2);
            TDocument copy({binary, false, false, false});
            ASSERT_TRUE(copy.Load(page));
            ASSERT_EQ(copy.data.GetItemCount(), 3);
            EXPECT_TRUE(copy.data.GetItem(2)->GetContinuesPrevItem());
            EXPECT_EQ(copy.data.GetItem(2)->ParaNo, original.data.GetItem(2)->ParaNo);
            EXPECT_EQ(SaveToString(copy.data, 2), page);
            // Pages written before kept the last item's own paragraph: they
            // read the same.
            std::string before = page;
            const size_t at = before.rfind(" 1 -1 ");
            ASSERT_NE(at, std::string::npos);
            before.replace(at, 6, " 1 " + std::to_string(original.data.GetItem(2)->ParaNo) + " ");
            TDocument old({binary, false, false, false});
            ASSERT_TRUE(old.Load(before));
            EXPECT_EQ(SaveToString(old.data, 2), page);
        }
}

// Small documents written here start the fuzz target's corpus.
TEST_F(RPFRoundTrip, WritesTheSeedCorpusOfTheReaderFuzzTarget) {
    const std::filesystem::path folder = RP_FUZZ_CORPUS_DIR;
    std::filesystem::create_directories(folder);
    int n = 0;
    for (const SaveOptions& options : AllSaveOptions()) {
        TDocument doc(options);
        FillTestSheet(doc.sheet);
        TRandomDocumentBuilder(static_cast<uint32_t>(n)).Build(doc.data, 12, &Images());
        FillExtras(doc, static_cast<uint32_t>(n));
        std::ofstream(folder / ("seed" + std::to_string(n++) + ".rpf"), std::ios::binary)
            << doc.Save();
    }
    EXPECT_EQ(n, 16);
}
