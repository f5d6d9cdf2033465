// Bullet pictures gathered into a pool: each distinct picture (image list
// and index) that bullet items show is written once in the root's
// "bullets" element, and every "bullet" element names its pool entry.
// Collecting only looks at the document (its bullets keep their own image
// lists); reading makes one-picture image lists the loaded bullets show.
#pragma once

#include "richtext/model/CRPData.h"
#include "richtext/xml/RPXMLPictures.h"
#include "richtext/xml/RPXMLTree.h"

namespace richtext {

// The pool: one-picture image lists in pool order, owned until handed on.
class TImgListList {
public:
    int32_t Count() const { return static_cast<int32_t>(lists_.size()); }
    // EListError outside the pool.
    gui::TCustomImageList* GetItem(int32_t Index) const;
    int32_t Add(std::unique_ptr<gui::TCustomImageList> List);
    TRPXMLImageLists TakeAll() { return std::move(lists_); }

private:
    TRPXMLImageLists lists_;
};

// Which pool entry each (image list, picture index) pair went to.
class TBulletList {
public:
    void Add(int32_t ImageIndex, int32_t PoolIndex, const gui::TCustomImageList* ImageList);
    // -1 when the pair was not collected.
    int32_t Find(int32_t ImageIndex, const gui::TCustomImageList* ImageList) const;

private:
    struct Entry {
        int32_t ImageIndex;
        int32_t PoolIndex;
        const gui::TCustomImageList* ImageList;
    };
    std::vector<Entry> entries_;
};

// Collects the bullets of items FirstItem..LastItem (LastItem is cut to the
// last item; nothing when FirstItem lies outside or after it), those in
// the cells of tables among them too.
void RPXMLCollectBullets(const TCustomRPData& RPData, TBulletList& Lookup, TImgListList& Pool,
                         int32_t LastItem, int32_t FirstItem);
void RPXMLWriteBullets(TImgListList& Pool, TXMLTag& BulletsElement, bool SaveImgToFiles,
                       const std::string& BasePath);
// One pool entry per "img" or "imgsource" child; a picture that cannot be
// read still takes its entry (as an empty list) so later indexes hold.
void RPXMLReadBullets(TImgListList& Pool, const TXMLTag& BulletsElement, const TRPXMLFiles& Files);

} // namespace richtext
