// The stored form of styles: every style class writes only what differs
// from its defaults, reads back what it wrote (a stream written, read and
// written again is byte-identical), skips properties it does not know and
// refuses malformed data.
#include "richtext/model/RPStyle.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/tests/RPViewStandIns.h"

#include <QImage>

using namespace richtext;

namespace {

// Returns the stored bytes as a string, so that two written collections can be compared with ==.
std::string Write(const rtl::TCollection& collection) {
    rtl::TMemoryStream s;
    RPWriteStyleCollection(s, collection);
    return s.DataString();
}

// Reads bytes into the collection; answers whether unknown names were
// skipped.
bool Read(const std::string& bytes, rtl::TCollection& collection) {
    // The reader's result is handed on: true when it met a name it did not know. Malformed data
    // shows up as an exception instead, so callers that check for refusal use EXPECT_THROW.
    rtl::TMemoryStream s(bytes);
    return RPReadStyleCollection(s, collection);
}

// The property names of the first item of a written collection.
std::vector<std::string> NamesOfFirstItem(const std::string& bytes) {
    // An item is stored as a list of name and value pairs inside the collection. After entering
    // the collection and its first item, the loop keeps the name and skips the value, whatever its
    // shape. The collection must hold at least one item, since ReadListBegin expects one.
    rtl::TMemoryStream s(bytes);
    rtl::TReader r(s);
    r.ReadCollectionBegin();
    r.ReadListBegin();
    std::vector<std::string> names;
    while (!r.EndOfList()) {
        names.push_back(r.ReadPropName());
        r.SkipValue();
    }
    return names;
}

// The text is a label for the failure trace and is not compared with the stored property name. The
// function makes the change on a freshly added style.
template <class Style> using Change = std::pair<const char*, std::function<void(Style&)>>;

// For each change: a collection holding one changed style writes more than
// one holding a default style, and reads back to the same bytes.
template <class Coll, class Style>
void ExpectEveryChangeTravels(const std::function<std::unique_ptr<Coll>()>& make,
                              const std::vector<Change<Style>>& changes) {
    // The baseline holds one untouched item rather than none, so the mere presence of an item does
    // not count as a difference.
    auto plain = make();
    plain->Add();
    const std::string defaultBytes = Write(*plain);
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        auto original = make();
        // The cast turns the item that Add returns into the class the change function takes, so
        // the two template arguments must belong together.
        change(static_cast<Style&>(*original->Add()));
        const std::string bytes = Write(*original);
        // A property that the writer left out would be missing from both writes and slip through
        // the comparison below. Where the change is the sole difference from the default item,
        // this check catches that. It also means a listed value must differ from the default: if a
        // default changes to the value used here, pick another one.
        EXPECT_NE(bytes, defaultBytes);
        auto copy = make();
        // False means that the reader knew the names the writer produced.
        EXPECT_FALSE(Read(bytes, *copy));
        // Comparing a second write instead of the fields needs no equality test per class. A value
        // that was written but not taken over by the reader goes back to its default in the copy,
        // and the bytes differ.
        EXPECT_EQ(Write(*copy), bytes);
    }
}

// A small picture in one colour, 3 pixels wide and 2 high. The width is checked again after the
// whole sheet has been read back. The caller owns the bitmap.
std::unique_ptr<gui::TBitmap> Picture() {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    auto bitmap = std::make_unique<gui::TBitmap>();
    bitmap->SetImage(image);
    return bitmap;
}

// Gives the tests factories for empty collections that belong to one style sheet. GoogleTest
// builds a new fixture for each test, so nothing added in one test is seen by another. The lambdas
// capture this and pass the address of the sheet, so a collection must not outlive the fixture;
// the tests keep theirs in local variables.
class RPStyleStreams : public GuiTest {
protected:
    TRPStyle sheet;
    // Held as std::function because ExpectEveryChangeTravels takes its factory in that form and
    // calls it three times or more, getting a separate collection at each call.
    std::function<std::unique_ptr<TFontInfos>()> texts = [this] {
        return std::make_unique<TFontInfos>(TFontInfo::StaticClass(), &sheet);
    };
    std::function<std::unique_ptr<TParaInfos>()> paras = [this] {
        return std::make_unique<TParaInfos>(TParaInfo::StaticClass(), &sheet);
    };
    std::function<std::unique_ptr<TRPListInfos>()> lists = [this] {
        return std::make_unique<TRPListInfos>(TRPListInfo::StaticClass(), &sheet);
    };
    std::function<std::unique_ptr<TRPStyleTemplateCollection>()> templates = [this] {
        return std::make_unique<TRPStyleTemplateCollection>(&sheet);
    };
};

} // namespace

TEST_F(RPStyleStreams, DefaultStylesWriteOnlyTheirNames) {
    auto t = texts();
    t->Add();
    const std::string bytes = Write(*t);
    // Stops the test here if nothing was written, since the next line reads the first byte.
    ASSERT_FALSE(bytes.empty());
    // Pins the first byte of a stored collection. The cast is needed because char may be signed.
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 14);
    EXPECT_EQ(NamesOfFirstItem(bytes), (std::vector<std::string>{"StyleName", "FontName"}));

    auto p = paras();
    p->Add();
    // The tab collection is written under its name even though this paragraph has no tabs.
    EXPECT_EQ(NamesOfFirstItem(Write(*p)), (std::vector<std::string>{"StyleName", "Tabs"}));

    // A level writes nothing at all: no "FormatStringCode" for the bullet.
    auto l = lists();
    // The walk below goes down by hand, because NamesOfFirstItem stops at the names of the list
    // style and does not look inside "Levels".
    l->Add()->Levels.Add();
    rtl::TMemoryStream s(Write(*l));
    rtl::TReader r(s);
    r.ReadCollectionBegin();
    r.ReadListBegin();
    EXPECT_EQ(r.ReadPropName(), "StyleName");
    r.SkipValue();
    EXPECT_EQ(r.ReadPropName(), "Levels");
    // The value of "Levels" is itself a collection, so it is entered in the same way as the outer
    // one. Reaching the end of the list straight after entering the first level shows that the
    // level exists but has no stored properties.
    r.ReadCollectionBegin();
    r.ReadListBegin();
    EXPECT_TRUE(r.EndOfList());
}

// One entry per property, each on its own fresh style, so a failure points at a single property.
// The values also cover negative numbers (VShift, CharSpacing, JumpCursor), sets with two members
// and a style name with letters outside ASCII. A new stored property needs an entry here to be
// covered.
TEST_F(RPStyleStreams, EveryTextPropertyTravels) {
    ExpectEveryChangeTravels<TFontInfos, TFontInfo>(
        texts,
        {
            {"BaseStyleNo", [](TFontInfo& s) { s.BaseStyleNo = 2; }},
            {"StyleName", [](TFontInfo& s) { s.StyleName = "Zvýraznění"; }},
            {"Standard", [](TFontInfo& s) { s.Standard = false; }},
            {"StyleTemplateId", [](TFontInfo& s) { s.StyleTemplateId = 77; }},
            {"BiDiMode", [](TFontInfo& s) { s.BiDiMode = rpbdRightToLeft; }},
            {"Jump", [](TFontInfo& s) { s.Jump = true; }},
            {"JumpCursor", [](TFontInfo& s) { s.JumpCursor = -21; }},
            {"FontName", [](TFontInfo& s) { s.FontName = "Courier New"; }},
            {"Size", [](TFontInfo& s) { s.Size = 72; }},
            {"Color", [](TFontInfo& s) { s.Color = gui::clRed; }},
            {"BackColor", [](TFontInfo& s) { s.BackColor = gui::clYellow; }},
            {"HoverColor", [](TFontInfo& s) { s.HoverColor = gui::clBlue; }},
            {"HoverBackColor", [](TFontInfo& s) { s.HoverBackColor = 0x123456; }},
            {"UnderlineColor", [](TFontInfo& s) { s.UnderlineColor = 0x654321; }},
            {"HoverUnderlineColor", [](TFontInfo& s) { s.HoverUnderlineColor = 1; }},
            {"UnderlineType", [](TFontInfo& s) { s.UnderlineType = rputThickDashDotDotted; }},
            {"HoverEffects", [](TFontInfo& s) { s.HoverEffects.Include(rpheUnderline); }},
            {"Style",
             [](TFontInfo& s) {
                 s.Style = {gui::fsBold, gui::fsStrikeOut};
             }},
            {"StyleEx",
             [](TFontInfo& s) {
                 s.StyleEx = {rpfsOverline, rpfsAllCaps};
             }},
            {"VShift", [](TFontInfo& s) { s.VShift = -33; }},
            {"Charset", [](TFontInfo& s) { s.Charset = 238; }},
            {"Protection",
             [](TFontInfo& s) {
                 s.Protection = {rpprStyleProtect, rpprStickToBottom};
             }},
            {"Options",
             [](TFontInfo& s) {
                 s.Options = {rpteoHTMLCode, rpteoRTFCode};
             }},
            {"CharScale", [](TFontInfo& s) { s.CharScale = 150; }},
            {"CharSpacing", [](TFontInfo& s) { s.CharSpacing = -2; }},
            {"SubSuperScriptType", [](TFontInfo& s) { s.SubSuperScriptType = rpsssSuperScript; }},
            {"Unicode", [](TFontInfo& s) { s.Unicode = true; }},
            {"NextStyleNo", [](TFontInfo& s) { s.NextStyleNo = 4; }},
            {"ModifiedProperties",
             [](TFontInfo& s) { s.ModifiedProperties = RPAllFontInfoProperties; }},
        });
}

TEST_F(RPStyleStreams, EveryParagraphPropertyTravels) {
    using P = TParaInfo;
    // Zero can be a real value: BaseStyleNo is set to 0 and must still be written, as it is not
    // the default. The parts of Border and Background are changed one at a time, because they are
    // stored separately from each other's values.
    ExpectEveryChangeTravels<TParaInfos, P>(
        paras, {
                   {"BaseStyleNo", [](P& s) { s.BaseStyleNo = 0; }},
                   {"FirstIndent", [](P& s) { s.FirstIndent = -12; }},
                   {"LeftIndent", [](P& s) { s.LeftIndent = 24; }},
                   {"RightIndent", [](P& s) { s.RightIndent = 5; }},
                   {"SpaceBefore", [](P& s) { s.SpaceBefore = 6; }},
                   {"SpaceAfter", [](P& s) { s.SpaceAfter = 7; }},
                   {"LineSpacing", [](P& s) { s.LineSpacing = 150; }},
                   {"LineSpacingType", [](P& s) { s.LineSpacingType = rplsSpaceBetween; }},
                   {"Alignment", [](P& s) { s.Alignment = rpaJustify; }},
                   {"Border.Color", [](P& s) { s.Border.Color = gui::clRed; }},
                   {"Border.Style", [](P& s) { s.Border.Style = rpbThickOutside; }},
                   {"Border.Width", [](P& s) { s.Border.Width = 3; }},
                   {"Border.InternalWidth", [](P& s) { s.Border.InternalWidth = 4; }},
                   {"Border.VisibleBorders", [](P& s) { s.Border.VisibleBorders.Left = false; }},
                   {"Border.BorderOffsets", [](P& s) { s.Border.BorderOffsets.Bottom = 9; }},
                   {"Background.Color", [](P& s) { s.Background.Color = gui::clAqua; }},
                   {"Background.BorderOffsets", [](P& s) { s.Background.BorderOffsets.Top = 2; }},
                   {"Options",
                    [](P& s) {
                        s.Options = {rppaoNoWrap, rppaoWidowOrphanControl};
                    }},
                   {"BiDiMode", [](P& s) { s.BiDiMode = rpbdLeftToRight; }},
                   {"Tabs",
                    [](P& s) {
                        // Tabs are a nested collection, so position, alignment and leader are all
                        // set to make the tab's own properties travel with the paragraph.
                        TRPTabInfo& tab = *s.Tabs.Add();
                        tab.SetPosition(40);
                        tab.Align = rptaCenter;
                        tab.Leader = ".";
                    }},
                   {"NextParaNo", [](P& s) { s.NextParaNo = 1; }},
                   {"DefStyleNo", [](P& s) { s.DefStyleNo = 3; }},
                   {"ModifiedProperties1",
                    [](P& s) {
                        s.ModifiedProperties1 = {rppiFirstIndent, rppiBorder_Vis_Bottom};
                    }},
                   {"ModifiedProperties2",
                    [](P& s) {
                        s.ModifiedProperties2 = {rppiNoWrap, rppiBiDiMode};
                    }},
               });
}

TEST_F(RPStyleStreams, EveryListPropertyTravels) {
    using S = TRPListInfo;
    // Turns a change to a level into a change to a list style, the form ExpectEveryChangeTravels
    // takes: the result adds a level and applies the change to it. The inner lambda copies the
    // change, because it runs after this call has returned and its parameter is gone.
    auto level = [](std::function<void(TRPListLevel&)> change) {
        return [change](S& s) {
            s.SetListID(5);
            change(*s.Levels.Add());
        };
    };
    // The format texts hold unusual characters, a \x01 byte and the code unit 0xFFFF, that must
    // come through reading and writing unaltered. The picture passed to SetPicture is destroyed at
    // the end of that statement, so the level has to keep a copy of its own.
    ExpectEveryChangeTravels<TRPListInfos, S>(
        lists,
        {
            {"OneLevelPreview", [](S& s) { s.OneLevelPreview = true; }},
            {"ListType", level([](TRPListLevel& l) { l.ListType = rplstUpperRoman; })},
            {"Picture", level([](TRPListLevel& l) { l.SetPicture(Picture().get()); })},
            {"ImageIndex", level([](TRPListLevel& l) { l.ImageIndex = 3; })},
            {"FormatString", level([](TRPListLevel& l) { l.FormatString = "%0:s.\x01"; })},
            {"FormatStringW", level([](TRPListLevel& l) { l.FormatStringW = u"\u2022\uFFFF"; })},
            {"LeftIndent", level([](TRPListLevel& l) { l.LeftIndent = 30; })},
            {"FirstIndent", level([](TRPListLevel& l) { l.FirstIndent = -5; })},
            {"MarkerIndent", level([](TRPListLevel& l) { l.MarkerIndent = 8; })},
            {"MarkerAlignment", level([](TRPListLevel& l) { l.MarkerAlignment = rpmaCenter; })},
            {"Font.Name", level([](TRPListLevel& l) { l.GetFont().SetName("Symbol"); })},
            {"Font.Size", level([](TRPListLevel& l) { l.GetFont().SetSize(14); })},
            {"Font.Color", level([](TRPListLevel& l) { l.GetFont().SetColor(gui::clRed); })},
            {"Font.Charset", level([](TRPListLevel& l) { l.GetFont().SetCharset(2); })},
            {"Font.Style", level([](TRPListLevel& l) { l.GetFont().SetStyle({gui::fsItalic}); })},
            {"Options", level([](TRPListLevel& l) { l.Options = {rploLegalStyleNumbering}; })},
            {"StartFrom", level([](TRPListLevel& l) { l.StartFrom = 0; })},
        });
}

// Compares the values themselves and not just the bytes, since a text altered in the first write
// could still give two equal streams.
TEST_F(RPStyleStreams, ListsKeepTheirIdsAndFormatTexts) {
    auto original = lists();
    TRPListInfo& list = *original->Add();
    list.SetListID(123456);
    TRPListLevel& level = *list.Levels.Add();
    level.ListType = rplstUnicodeBullet;
    // A single byte above the ASCII range, followed by a hyphen. The hyphen is no hex digit, so
    // the escape ends after 95.
    level.FormatString = "\x95-";
    level.FormatStringW = u"\u25CF";
    level.SetFont(nullptr);
    auto copy = lists();
    Read(Write(*original), *copy);
    EXPECT_EQ(copy->GetItem(0)->GetListID(), 123456);
    EXPECT_EQ(copy->GetItem(0)->Levels.GetItem(0)->FormatString, "\x95-");
    EXPECT_EQ(copy->GetItem(0)->Levels.GetItem(0)->FormatStringW, u"\u25CF");
    EXPECT_TRUE(copy->GetItem(0)->IsEqualStyle(list, false, false));

    // This switch is global, so it is set for one write and put back at once; left on, it would
    // change what later writes store.
    RPDontStoreListIDs = true;
    const std::string withoutIds = Write(*original);
    RPDontStoreListIDs = false;
    EXPECT_EQ(withoutIds.find("LstID"), std::string::npos);
    // The same list with the switch off does contain the name, which shows that the search above
    // looks for the right text.
    EXPECT_NE(Write(*original).find("LstID"), std::string::npos);
}

TEST_F(RPStyleStreams, ImageListsTravelByTagInsideDocuments) {
    gui::TImageList images;
    images.Name = "Bullets";
    images.Tag = 42;
    richtext::testing::TStandInListDocument document;
    // The document keeps a plain pointer to the image list. The list is declared first and
    // therefore outlives the document.
    document.ImageLists.push_back(&images);

    auto original = lists();
    original->Add()->Levels.Add()->SetImageList(&images);
    // Outside documents the list is a reference by name, which reads back
    // as none (there is no form to look the name up in).
    auto copy = lists();
    Read(Write(*original), *copy);
    EXPECT_EQ(copy->GetItem(0)->Levels.GetItem(0)->GetImageList(), nullptr);

    // With a document attached, the writer stores the list under "ILTag" instead of as a reference
    // by name.
    original->DocumentData = &document;
    const std::string bytes = Write(*original);
    EXPECT_NE(bytes.find("ILTag"), std::string::npos);
    // The reader needs the document as well, to turn the stored tag 42 back into a list from
    // ImageLists. The copy still holds the item of the first read, whose image list is null, so
    // item 0 can match below only if reading replaces the old contents rather than adding to them.
    copy->DocumentData = &document;
    Read(bytes, *copy);
    EXPECT_EQ(copy->GetItem(0)->Levels.GetItem(0)->GetImageList(), &images);
}

TEST_F(RPStyleStreams, EveryTemplatePropertyTravels) {
    using T = TRPStyleTemplate;
    // ParentId is set to 99 without adding a template for it to refer to, so the number has to
    // travel on its own. The changes to TextStyle and ParaStyle reach into styles that are parts
    // of the template.
    ExpectEveryChangeTravels<TRPStyleTemplateCollection, T>(
        templates,
        {
            {"Name", [](T& t) { t.SetName("Nadpis"); }},
            {"ParentId", [](T& t) { t.SetParentId(99); }},
            {"TextStyle", [](T& t) { t.TextStyle.Size = 20; }},
            {"ParaStyle.Border", [](T& t) { t.ParaStyle.Border.Style = rpbDouble; }},
            {"ParaStyle.Tabs", [](T& t) { t.ParaStyle.Tabs.Add()->SetPosition(10); }},
            {"ValidTextProperties", [](T& t) { t.ValidTextProperties = {rpfiColor}; }},
            {"ValidParaProperties1", [](T& t) { t.ValidParaProperties1 = {rppiLeftIndent}; }},
            {"ValidParaProperties2", [](T& t) { t.ValidParaProperties2 = {rppiTabs}; }},
        });
}

TEST_F(RPStyleStreams, TemplatesKeepTheirIdsAndFindTheirParentsAfterReading) {
    auto original = templates();
    TRPStyleTemplate& child = *original->Add();
    TRPStyleTemplate& parent = *original->Add();
    // When the child is read, its parent is not there yet, so the link cannot depend on the order
    // of the items.
    child.SetParentId(parent.GetId()); // the parent comes after its child
    ASSERT_EQ(child.GetParent(), &parent);
    auto copy = templates();
    Read(Write(*original), *copy);
    // The checks below use items 0 and 1, so the test stops here if either is missing.
    ASSERT_EQ(copy->Count(), 2);
    EXPECT_EQ(copy->GetItem(1)->GetId(), parent.GetId());
    // The links must join templates of the copy, not point back into the original collection. The
    // parent's list of children has to agree with the child's link.
    EXPECT_EQ(copy->GetItem(0)->GetParent(), copy->GetItem(1));
    EXPECT_EQ(copy->GetItem(1)->GetChildren(), std::vector<TRPStyleTemplate*>{copy->GetItem(0)});
}

TEST_F(RPStyleStreams, TemplatePartsRefuseTheBaseProperties) {
    // A template part stored with a style name, as no writer of ours does.
    rtl::TMemoryStream s;
    // The stream is written by hand: the collection, then one item as a list of names and values.
    // The first WriteListEnd closes the item and the second the collection.
    rtl::TWriter w(s);
    w.WriteCollectionBegin();
    w.WriteListBegin();
    w.WritePropName("TextStyle.StyleName");
    w.WriteString("x");
    w.WriteListEnd();
    w.WriteListEnd();
    auto copy = templates();
    try {
        // A try block is used instead of EXPECT_THROW because the message is checked too. Getting
        // past the read without an exception ends in FAIL.
        Read(s.DataString(), *copy);
        FAIL() << "no error";
    } catch (const ERichPaneError& e) {
        EXPECT_STREQ(e.what(), "This property is not valid here");
    }
}

TEST_F(RPStyleStreams, UnknownNamesAreSkippedAndReported) {
    rtl::TMemoryStream s;
    rtl::TWriter w(s);
    w.WriteCollectionBegin();
    w.WriteListBegin();
    w.WritePropName("FutureThing");
    // The unknown value is a list with a string in it. The reader must skip it as a whole, or it
    // would take the nested data for the next property name.
    w.WriteListBegin(); // a value of any shape is skipped
    w.WriteString("nested");
    w.WriteListEnd();
    w.WritePropName("Size");
    w.WriteInteger(12);
    // The old flag has no field of its own here: true is turned into the two Protection options
    // expected below.
    w.WritePropName("SingleSymbols"); // read, never written
    w.WriteBoolean(true);
    w.WriteListEnd();
    w.WriteListEnd();
    auto copy = texts();
    EXPECT_TRUE(Read(s.DataString(), *copy));
    ASSERT_EQ(copy->Count(), 1);
    // Size comes after the unknown property, so getting 12 shows that reading went on at the right
    // place.
    EXPECT_EQ(copy->GetItem(0)->Size, 12);
    EXPECT_EQ(copy->GetItem(0)->Protection,
              (TRPProtectOptions{rpprStyleProtect, rpprDoNotAutoSwitch}));
}

TEST_F(RPStyleStreams, MalformedDataIsRefused) {
    auto t = texts();
    t->Add()->Size = 30;
    const std::string bytes = Write(*t);
    auto copy = texts();
    EXPECT_THROW(Read("", *copy), rtl::EReadError);
    EXPECT_THROW(Read("\x01\x00", *copy), rtl::EReadError); // not a collection
    // Tries every proper prefix, from one byte up to one byte short of the end. The empty string
    // is covered above, and the full length is left out because it is valid.
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_THROW(Read(bytes.substr(0, cut), *copy), rtl::EReadError);
    }
    // A value of the wrong kind or out of range.
    rtl::TMemoryStream s;
    rtl::TWriter w(s);
    w.WriteCollectionBegin();
    w.WriteListBegin();
    w.WritePropName("UnderlineType");
    // The item and the collection are both closed properly, so the error has to come from the
    // value and not from a stream that ends too early.
    w.WriteIdent("rputWavy");
    w.WriteListEnd();
    w.WriteListEnd();
    EXPECT_THROW(Read(s.DataString(), *copy), rtl::EReadError);
}

TEST_F(RPStyleStreams, TheWholeSheetTravels) {
    TRPStyle original;
    original.DefTabWidth = 20;
    original.HoverColor = gui::clRed;
    original.SelectionMode = rpsmParagraph;
    original.EndnoteNumbering = rpseqUpperAlpha;
    original.FootnotePageReset = false;
    original.DefCodePage = 1250;
    // Uses styles that a new sheet already contains, so the constructor must supply at least three
    // text styles and two paragraph styles.
    original.GetTextStyles().GetItem(2)->Size = 18;
    original.GetParaStyles().GetItem(1)->SpaceAfter = 4;
    original.GetListStyles().Add()->Levels.Add()->ListType = rplstDecimal;
    // The reference is used again after another template is added, so an item must stay where it
    // is when the collection grows.
    TRPStyleTemplate& normal = *original.GetStyleTemplates().Add();
    normal.SetName("Normal");
    original.GetStyleTemplates().Add()->SetParentId(normal.GetId());
    original.SetInvalidPicture(Picture().get());

    rtl::TMemoryStream first;
    original.WriteState(first);
    TRPStyle copy;
    // Writing leaves the position at the end, so the stream has to be rewound before it is read.
    first.SetPosition(0);
    copy.ReadState(first);
    rtl::TMemoryStream second;
    copy.WriteState(second);
    EXPECT_EQ(second.DataString(), first.DataString());
    // Equal bytes alone would not reveal a property that is missing from both streams, so some
    // values and links are checked directly in the copy.
    EXPECT_EQ(copy.DefTabWidth, 20);
    EXPECT_EQ(copy.GetTextStyles().GetItem(2)->Size, 18);
    EXPECT_EQ(copy.GetStyleTemplates().GetNormalStyleTemplate(),
              copy.GetStyleTemplates().GetItem(0));
    EXPECT_EQ(copy.GetStyleTemplates().GetItem(1)->GetParent(),
              copy.GetStyleTemplates().GetItem(0));
    EXPECT_TRUE(copy.HasOwnInvalidPicture());
    // 3 is the width of the bitmap made by Picture.
    EXPECT_EQ(copy.GetInvalidPicture().GetWidth(), 3);
}
