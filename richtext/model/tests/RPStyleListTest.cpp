// List styles and their levels: defaults, equality of fonts and pictures,
// list ids, lookup, similarity, merging and the HTML list tags.
#include "richtext/model/RPStyle.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/tests/GuiTestSupport.h"

#include <QImage>

using namespace richtext;

namespace {

// Writes the opening and the closing tag into one stream with nothing between them, so an expected
// string such as "<ol></ol>" also checks that the two tags belong together.
std::string OpenTag(const TRPListLevel& level, bool css) {
    rtl::TMemoryStream s;
    level.HTMLOpenTag(s, css);
    level.HTMLCloseTag(s);
    return s.DataString();
}

// Only the list type of a level is set here; its other properties keep their defaults. The
// returned reference points at the item inside the collection, so it must not be used after that
// item is gone.
TRPListInfo& AddList(TRPListInfos& lists, std::initializer_list<TRPListType> types) {
    TRPListInfo& list = *lists.Add();
    for (TRPListType t : types)
        list.Levels.Add()->ListType = t;
    return list;
}

// A 4 x 4 bitmap filled with one colour, so two pictures of different colours differ in content
// and not in size. The caller owns the bitmap and hands a plain pointer to the level.
std::unique_ptr<gui::TBitmap> Picture(QRgb colour) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(colour);
    auto bitmap = std::make_unique<gui::TBitmap>();
    bitmap->SetImage(image);
    return bitmap;
}

} // namespace

class RPListStyles : public GuiTest {};

TEST_F(RPListStyles, ANewLevel) {
    TRPListLevel level;
    EXPECT_EQ(level.ListType, rplstBullet);
    EXPECT_EQ(level.FormatString, "\xB7");
    EXPECT_EQ(level.FirstIndent, 10);
    EXPECT_EQ(level.Options, (TRPListLevelOptions{rploContinuous, rploLevelReset}));
    EXPECT_EQ(level.FindFont(), nullptr);
    EXPECT_FALSE(level.HasPicture());
    EXPECT_TRUE(level.UsesFont());
    EXPECT_FALSE(level.HasNumbering());
    EXPECT_EQ(level.GetDisplayName(), "bullet 0/0/10");
    // An image list counter counts its items but shows them as images: it has numbering, yet
    // neither text numbering nor a use for the font.
    level.ListType = rplstImageListCounter;
    EXPECT_TRUE(level.HasNumbering());
    EXPECT_FALSE(level.HasTextNumbering());
    EXPECT_FALSE(level.UsesFont());
}

TEST_F(RPListStyles, DefaultFontsEqualNoFont) {
    TRPListLevel a, b;
    EXPECT_TRUE(a.IsEqual(b));
    // FindFont only looks and may return null, while GetFont creates the font on demand. Calling
    // GetFont must therefore not change what the level is equal to.
    b.GetFont(); // made with the defaults
    EXPECT_TRUE(b.FindFont()->IsDefault());
    EXPECT_TRUE(a.IsEqual(b));
    // Level a still has no font object, so this compares the default font with "ARIAL": the face
    // name has to match without regard to case.
    b.GetFont().SetName("ARIAL");
    EXPECT_TRUE(a.IsEqual(b));
    b.GetFont().SetColor(gui::clRed);
    EXPECT_FALSE(a.IsEqual(b));
    a.GetFont().SetColor(gui::clRed);
    EXPECT_TRUE(a.IsEqual(b));
    // Setting null drops the font object and brings the level back to the state of a new one,
    // which FindFont shows.
    b.SetFont(nullptr);
    EXPECT_EQ(b.FindFont(), nullptr);
}

TEST_F(RPListStyles, PicturesAreComparedByContent) {
    TRPListLevel a, b;
    auto red = Picture(qRgb(255, 0, 0));
    a.SetPicture(red.get());
    EXPECT_TRUE(a.HasPicture());
    EXPECT_TRUE(a.GetPicture()->GetTransparent());
    EXPECT_NE(a.GetPicture(), red.get()); // a copy
    EXPECT_FALSE(a.IsEqual(b));
    // Both levels now hold copies of their own made from the same bitmap, so the equality below
    // can only come from comparing the content, not the pointers.
    b.SetPicture(red.get());
    EXPECT_TRUE(a.IsEqual(b));
    auto green = Picture(qRgb(0, 255, 0));
    b.SetPicture(green.get());
    EXPECT_FALSE(a.IsEqual(b));
    gui::TBitmap empty;
    b.SetPicture(&empty); // a picture without content removes it
    EXPECT_FALSE(b.HasPicture());
}

TEST_F(RPListStyles, LevelSimilarity) {
    TRPListLevel a, b;
    const int32_t same = a.GetSimilarity(b);
    // Two default levels score 5000 + 1100 + 200 = 6300. A first indent of 20 against 10 costs 200
    // and leaves 6100; a different list type costs 5000 and leaves 1300.
    EXPECT_EQ(same, 5000 + 11 * 100 + 200);
    b.FirstIndent = 20;
    EXPECT_EQ(a.GetSimilarity(b), same - 200);
    b.FirstIndent = 10;
    b.ListType = rplstDecimal;
    EXPECT_EQ(a.GetSimilarity(b), same - 5000);
}

// The id lies from 1 to 2147483646, so neither 0 nor the largest 32-bit value occurs, and asking
// again returns the same id.
TEST_F(RPListStyles, ListIdsAreDrawnOnceFromASeedableSource) {
    RPSeedStyleIds(42);
    TRPListInfo a;
    const int32_t id = a.GetListID();
    EXPECT_GE(id, 1);
    EXPECT_LE(id, 2147483646);
    EXPECT_EQ(a.GetListID(), id);
    // The seed has to be set before the list is made and asked for its id. One id is drawn after
    // each seeding, so both lists get the first one of the same sequence.
    RPSeedStyleIds(42);
    TRPListInfo b;
    EXPECT_EQ(b.GetListID(), id); // the same seed, the same ids
}

TEST_F(RPListStyles, FindEqualIgnoresIdsMergingDoesNot) {
    TRPStyle sheet;
    TRPListInfos& lists = sheet.GetListStyles();
    TRPListInfo& existing = AddList(lists, {rplstBullet, rplstDecimal});
    TRPListInfos other(TRPListInfo::StaticClass(), &sheet);
    TRPListInfo& same = AddList(other, {rplstBullet, rplstDecimal});
    // The checks below mean something only if the ids differ, hence an assertion that ends the
    // test otherwise.
    ASSERT_NE(existing.GetListID(), same.GetListID());
    EXPECT_EQ(lists.FindEqualStyle(same, false), 0);
    // For the same pair of lists the mapped comparison says no, while the plain style comparison
    // that follows says yes in spite of the different ids.
    EXPECT_FALSE(same.IsEqualMapped(existing, TRPIntegerList()));
    EXPECT_TRUE(existing.IsEqualStyle(same, false, true));

    TRPListInfo& third = AddList(other, {rplstUpperRoman});
    EXPECT_EQ(lists.FindEqualStyle(third, false), -1);
    // With true as the second argument a copy is appended when no equal list is found, and its
    // index is returned. The index is 1, so the call before it, with false, has added nothing.
    EXPECT_EQ(lists.FindEqualStyle(third, true), 1);
    EXPECT_FALSE(lists.GetItem(1)->Standard);
    EXPECT_NE(lists.GetItem(1)->GetListID(), third.GetListID()); // ids are not kept

    // The levels alone decide the match: item 1 is found although nothing has named it "Roman".
    EXPECT_EQ(lists.FindListStyleByLevels(third.Levels, "Roman", false), 1);
    TRPListInfo& fourth = AddList(other, {rplstLowerAlpha});
    // No list has these levels, so one is appended as item 2. Here the name matters, because it
    // becomes the name of the new list.
    EXPECT_EQ(lists.FindListStyleByLevels(fourth.Levels, "Alpha", true), 2);
    EXPECT_EQ(lists.GetItem(2)->StyleName, "Alpha");
    EXPECT_TRUE(lists.GetItem(2)->OneLevelPreview);
    EXPECT_THROW(lists.GetItem(3), rtl::EListError); // no substitute for lists
}

TEST_F(RPListStyles, KeepListIdsWhileAssigning) {
    TRPStyle sheet;
    TRPListInfos& lists = sheet.GetListStyles();
    TRPListInfos source(TRPListInfo::StaticClass(), &sheet);
    AddList(source, {rplstDecimal});
    lists.Assign(source);
    EXPECT_NE(lists.GetItem(0)->GetListID(), source.GetItem(0)->GetListID());
    // The flag is read from the collection that is assigned to, not from the source. Without it
    // the assigned list has an id different from its source, as the first half shows.
    lists.KeepListIDs = true;
    lists.Assign(source);
    EXPECT_EQ(lists.GetItem(0)->GetListID(), source.GetItem(0)->GetListID());
}

TEST_F(RPListStyles, MergingGivesEveryNumberedListItsOwnStyle) {
    TRPStyle sheet;
    TRPListInfos& target = sheet.GetListStyles();
    TRPListInfo& numbered = AddList(target, {rplstDecimal});
    TRPListInfos source(TRPListInfo::StaticClass(), &sheet);
    // Without this flag the two copies would not take over the id of the numbered list, and the
    // merge would not meet lists that are alike down to their ids.
    source.KeepListIDs = true;
    source.Add()->Assign(numbered);
    source.Add()->Assign(numbered);
    TRPIntegerList mapping;
    // The first source list is matched with item 0. The second is identical, but item 0 is already
    // taken by a numbered list of this source, so a copy is appended as item 1.
    target.MergeCollection(source, 0, mapping, nullptr);
    EXPECT_EQ(mapping.Items(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(target.GetItem(1)->GetListID(), numbered.GetListID()); // the copy keeps its id
    // Bullets may share one style.
    TRPListInfos bullets(TRPListInfo::StaticClass(), &sheet);
    // Items 0 and 1 are the numbered lists, so the bullet list becomes item 2, and both source
    // lists map to it.
    TRPListInfo& bullet = AddList(target, {rplstBullet});
    bullets.KeepListIDs = true;
    bullets.Add()->Assign(bullet);
    bullets.Add()->Assign(bullet);
    // The mapping still holds {0, 1} from the first merge; the result {2, 2} shows that it is
    // refilled and not extended.
    target.MergeCollection(bullets, 0, mapping, nullptr);
    EXPECT_EQ(mapping.Items(), (std::vector<int32_t>{2, 2}));
}

TEST_F(RPListStyles, ListSimilarity) {
    TRPListInfo a, b;
    a.Levels.Add();
    // New lists have different ids. Copying the id leaves the number of levels as the one
    // difference between a and b.
    b.SetListID(a.GetListID());
    const int32_t oneLevel = 5000 + 11 * 100 + 200;
    b.Levels.Add();
    b.Levels.Add();
    // The pair of default levels gives 6300 and the second level of b, which has no partner, costs
    // 100: 50 + 100 + 6300 - 100 = 6350.
    EXPECT_EQ(a.GetSimilarity(b), 50 + 100 + oneLevel - 100);
}

TEST_F(RPListStyles, HTMLTags) {
    TRPListLevel level;
    level.ListType = rplstUpperRoman;
    EXPECT_EQ(OpenTag(level, false), "<ol type=\"I\"></ol>");
    level.ListType = rplstDecimal;
    // Decimal is what an HTML ordered list shows without a type attribute, so none is written.
    EXPECT_EQ(OpenTag(level, false), "<ol></ol>");
    level.ListType = rplstBullet;
    EXPECT_EQ(OpenTag(level, false), "<ul></ul>");

    TRPListInfo list;
    TRPListLevel& first = *list.Levels.Add();
    first.LeftIndent = 24;
    TRPListLevel& second = *list.Levels.Add();
    second.LeftIndent = 48;
    second.MarkerIndent = 30;
    second.FirstIndent = 18;
    second.ListType = rplstLowerAlpha;
    // The margin is relative to the level above, since nested HTML lists add up their margins: 48
    // - 24 = 24.
    EXPECT_EQ(OpenTag(second, true), "<ol type=\"a\" style=\"text-indent: 18px; margin-left: 24px;"
                                     " list-style-position: outside;\"></ol>");
    // Outside markers indent by the first-line indent (10 by default).
    EXPECT_EQ(OpenTag(first, true), "<ul style=\"text-indent: 10px; margin-left: 24px;"
                                    " list-style-position: outside;\"></ul>");
    first.MarkerIndent = 30;
    // The marker at 30 now lies to the right of the left indent of 24, so it moves inside the text
    // and the first line is indented by 30 - 24 = 6.
    EXPECT_EQ(OpenTag(first, true), "<ul style=\"text-indent: 6px; margin-left: 24px;"
                                    " list-style-position: inside;\"></ul>");
    // The margin puts the box at the marker, 30, and the padding moves the text to the left
    // indent, 30 + 18 = 48. The negative text indent brings the first line back to 30.
    EXPECT_EQ(second.GetHTMLIndentCSS(),
              "text-indent: -18px; padding-left: 18px; margin-left: 30px;");
    EXPECT_EQ(first.GetHTMLIndentCSS(), "text-indent: 6px; margin-left: 24px;");
}

TEST_F(RPListStyles, RemovedImageListsAreForgotten) {
    TRPStyle sheet;
    gui::TImageList images, others;
    TRPListInfo& list = AddList(sheet.GetListStyles(), {rplstImageList, rplstImageList});
    list.Levels.GetItem(0)->SetImageList(&images);
    list.Levels.GetItem(1)->SetImageList(&others);
    // An insert notice must leave the levels alone. A remove notice clears the pointer, and only
    // in the level that uses this very image list; otherwise that level would keep pointing at a
    // list that is going away.
    sheet.Notification(images, opInsert);
    EXPECT_EQ(list.Levels.GetItem(0)->GetImageList(), &images);
    sheet.Notification(images, opRemove);
    EXPECT_EQ(list.Levels.GetItem(0)->GetImageList(), nullptr);
    EXPECT_EQ(list.Levels.GetItem(1)->GetImageList(), &others);
}
