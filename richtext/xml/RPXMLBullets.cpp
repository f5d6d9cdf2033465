/*
 * Moves bullet pictures between items, a numbered pool and XML. Collecting fills the pool and the
 * lookup table side by side, so it has to run before either is used for writing. The pool is
 * written in index order and read back in child order, which keeps the numbers stored in bullet
 * elements valid.
 */
#include "richtext/xml/RPXMLBullets.h"

#include "richtext/model/RPFMisc.h"
#include "richtext/table/RPTableCell.h"
#include "richtext/table/RPTableItem.h"
#include "richtext/xml/RPXMLEncoding.h"
#include "richtext/xml/RPXMLValues.h"

#include "platform/rtl/SysUtils.h"

namespace richtext {

gui::TCustomImageList* TImgListList::GetItem(int32_t Index) const {
    if (Index < 0 || Index >= Count()) RPRaiseListIndexError(Index);
    return lists_[Index].get();
}

int32_t TImgListList::Add(std::unique_ptr<gui::TCustomImageList> List) {
    lists_.push_back(std::move(List));
    // The position of the list just added. It stays valid because lists are only appended until
    // TakeAll empties the pool.
    return Count() - 1;
}

void TBulletList::Add(int32_t ImageIndex, int32_t PoolIndex,
                      const gui::TCustomImageList* ImageList) {
    entries_.push_back({ImageIndex, PoolIndex, ImageList});
}

// Lists are compared by address, not by content, so equal pictures in two image lists take two
// pool entries.
int32_t TBulletList::Find(int32_t ImageIndex, const gui::TCustomImageList* ImageList) const {
    for (const Entry& e : entries_)
        if (e.ImageIndex == ImageIndex && e.ImageList == ImageList) return e.PoolIndex;
    return -1;
}

void RPXMLCollectBullets(const TCustomRPData& RPData, TBulletList& Lookup, TImgListList& Pool,
                         int32_t LastItem, int32_t FirstItem) {
    LastItem = std::min(LastItem, RPData.GetItemCount() - 1);
    // Also ends the call for an empty document or cell: with no items LastItem becomes -1, which
    // lies before item 0.
    if (FirstItem < 0 || FirstItem > LastItem) return;
    for (int32_t i = FirstItem; i <= LastItem; ++i) {
        // A table's cells share the pool with the text around it.
        if (const auto* table = dynamic_cast<const TRPTableItemInfo*>(RPData.GetItem(i))) {
            for (int32_t r = 0; r < table->GetRowCount(); ++r) {
                const TRPTableRow& row = *table->Rows->GetRow(r);
                // A grid position can have no cell data, so null is passed over.
                for (int32_t c = 0; c < row.Count(); ++c)
                    if (const TRPTableCellData* cell = row.GetCell(c))
                        RPXMLCollectBullets(*cell, Lookup, Pool, cell->GetItemCount() - 1, 0);
            }
            continue;
        }
        const auto* bullet = dynamic_cast<const TRPBulletItemInfo*>(RPData.GetItem(i));
        // The exact style number keeps out other items of this class, such as hotspots, which
        // store their pictures themselves.
        if (!bullet || bullet->StyleNo != rpsBullet || !bullet->ImageList) continue;
        if (Lookup.Find(bullet->ImageIndex, bullet->ImageList) >= 0) continue;
        gui::TBitmap bitmap;
        bullet->ImageList->GetBitmap(bullet->ImageIndex, bitmap);
        Lookup.Add(bullet->ImageIndex, Pool.Add(RPXMLImageListOf(bitmap)), bullet->ImageList);
    }
}

void RPXMLWriteBullets(TImgListList& Pool, TXMLTag& BulletsElement, bool SaveImgToFiles,
                       const std::string& BasePath) {
    for (int32_t i = 0; i < Pool.Count(); ++i) {
        gui::TBitmap bitmap;
        Pool.GetItem(i)->GetBitmap(0, bitmap);
        const int32_t cp = BulletsElement.NameCodePage;
        if (SaveImgToFiles)
            BulletsElement.AddChild("imgsource", cp)->Value =
                RPXMLSavePictureFile(bitmap, BasePath, "bullet", "bmp");
        else
            BulletsElement.AddChild("img", cp)->Value = RPFGraphicToHex(bitmap);
    }
}

void RPXMLReadBullets(TImgListList& Pool, const TXMLTag& BulletsElement, const TRPXMLFiles& Files) {
    for (int32_t i = 0; i < BulletsElement.Items.Count(); ++i) {
        const TXMLTag& child = *BulletsElement.Items.GetTag(i);
        // Child names match in any letter case. A child with another name is skipped and takes no
        // pool number.
        const std::string name = rtl::LowerCase(child.Name);
        std::unique_ptr<gui::TBitmap> bitmap;
        if (name == "img")
            bitmap = RPXMLBitmapFromHex(Files, child.GetUTF8Value());
        else if (name == "imgsource")
            bitmap = RPXMLReadBitmapFile(Files, RPXMLUTF8ToCodePage(child.GetUTF8Value(), 0));
        else
            continue;
        gui::TBitmap none;
        Pool.Add(RPXMLImageListOf(bitmap ? *bitmap : none));
    }
}

} // namespace richtext
