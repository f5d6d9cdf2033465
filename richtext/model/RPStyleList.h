// List styles: their levels, marker fonts and numbering.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Font.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/ImageList.h"
#include "platform/rtl/BitSet.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/PropStreams.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPStylePara.h"

#include <cstdint>
#include <memory>
#include <string>

namespace richtext {

// The font of a list marker: Arial, 8 points unless changed.
class TRPMarkerFont : public gui::TFont {
public:
    TRPMarkerFont();
    RTL_DECLARE_CLASS;

    // Size 8, clWindowText, the default character set, no style, "Arial"
    // in any case.
    bool IsDefault() const;
    bool IsEqual(const TRPMarkerFont& Value) const;
};

// What a list-style collection asks of the document it is streamed with;
// the document data answers it.
class IRPListStylesDocument {
public:
    virtual gui::TCustomImageList* DoRPFImageListNeeded(int64_t ImageListTag) = 0;

protected:
    ~IRPListStylesDocument() = default;
};

class TRPListLevel : public rtl::TCollectionItem, public IRPStoredProperties {
public:
    TRPListLevel();
    ~TRPListLevel() override;
    RTL_DECLARE_CLASS;

    TRPListType ListType = rplstBullet;
    int32_t ImageIndex = 0;
    std::string FormatString = "\xB7";
    std::u16string FormatStringW;
    int32_t LeftIndent = 0;
    int32_t FirstIndent = 10;
    int32_t MarkerIndent = 0;
    TRPMarkerAlignment MarkerAlignment = rpmaLeft;
    TRPListLevelOptions Options{rploContinuous, rploLevelReset};
    int32_t StartFrom = 1;

    // The image list of image-list markers (not owned). The style sheet
    // that holds the level asks the list to tell it when the list goes
    // away, and then clears it here.
    gui::TCustomImageList* GetImageList() const { return imageList_; }
    void SetImageList(gui::TCustomImageList* Value);

    // The marker picture: none until set. Setting none, or a picture
    // without content, removes it; otherwise a transparent copy is kept.
    const gui::TGraphic* GetPicture() const { return picture_.get(); }
    void SetPicture(const gui::TGraphic* Value);
    // The marker font, made on first use; SetFont(nullptr) removes it.
    TRPMarkerFont& GetFont();
    const TRPMarkerFont* FindFont() const { return font_.get(); }
    void SetFont(const gui::TFont* Value);

    bool UsesFont() const;
    bool HasNumbering() const;
    bool HasTextNumbering() const;
    bool HasPicture() const;

    void Assign(const rtl::TPersistent& Source) override;
    std::string GetDisplayName() const override;
    bool IsEqual(const TRPListLevel& Value) const;
    int32_t GetSimilarity(const TRPListLevel& Value) const;

    // HTML list forms of the level.
    std::string GetHTMLIndentCSS() const;
    void HTMLOpenTag(rtl::TStream& Stream, bool UseCSS) const;
    void HTMLCloseTag(rtl::TStream& Stream) const;

    // The document the level's collection is streamed with, if any.
    IRPListStylesDocument* StreamingDocument() const;
    const TRPPropertyTable& GetPropertyTable() const override;

private:
    class TRPListInfos* ListStyles() const;

    gui::TCustomImageList* imageList_ = nullptr;
    std::unique_ptr<gui::TGraphic> picture_;
    std::unique_ptr<TRPMarkerFont> font_;
};

class TRPListLevelCollection : public rtl::TCollection {
public:
    explicit TRPListLevelCollection(rtl::TPersistent* Owner);
    RTL_DECLARE_CLASS;

    rtl::TPersistent* GetOwner() const override { return owner_; }
    TRPListLevel* Add() { return static_cast<TRPListLevel*>(TCollection::Add()); }
    TRPListLevel* GetItem(int32_t Index) const {
        return static_cast<TRPListLevel*>(TCollection::GetItem(Index));
    }
    bool IsEqual(const TRPListLevelCollection& Value) const;

private:
    rtl::TPersistent* owner_;
};

class TRPListInfos;

class TRPListInfo : public TCustomRPInfo {
public:
    TRPListInfo() : Levels(this) { StyleName = "List Style"; }
    RTL_DECLARE_CLASS;

    TRPListLevelCollection Levels;
    bool OneLevelPreview = false;

    // The list's identity, drawn on first use; 0 means none yet.
    int32_t GetListID() const;
    void SetListID(int32_t Value) { listID_ = Value; }

    // Levels, OneLevelPreview and (only when the receiving collection keeps
    // list ids) the id, then the base properties.
    void Assign(const rtl::TPersistent& Source) override;
    bool HasNumbering() const;
    bool AllNumbered() const;
    bool HasTextNumbering() const;

    bool IsEqualStyle(const TCustomRPInfo& Value, bool IgnoreReferences,
                      bool IgnoreID) const override;
    bool IsEqualMapped(const TCustomRPInfo& Value, const TRPIntegerList& Mapping) const override;
    int32_t GetSimilarity(const TCustomRPInfo& Value) const override;
    bool TakesMergeTarget() const override { return HasNumbering(); }
    void TakeIdentityFrom(const TCustomRPInfo& source) override;

    // The collection this style belongs to, if it is in a list collection.
    TRPListInfos* ListCollection() const;
    const TRPPropertyTable& GetPropertyTable() const override;

private:
    mutable int32_t listID_ = 0;
};

class TRPListInfos : public TCustomRPInfos {
public:
    TRPListInfos(rtl::TPersistentClass ItemClass, rtl::TPersistent* Owner);
    RTL_DECLARE_CLASS;

    // The document being read or written while the collection is streamed
    // with an RPF document.
    IRPListStylesDocument* DocumentData = nullptr;
    // While set, assigning a list style into this collection copies its id.
    bool KeepListIDs = false;

    TRPListInfo* Add() { return static_cast<TRPListInfo*>(TCollection::Add()); }
    // EListError for a bad index: list styles have no substitute.
    TRPListInfo* GetItem(int32_t Index) const {
        return static_cast<TRPListInfo*>(TCollection::GetItem(Index));
    }
    void SetItem(int32_t Index, const TRPListInfo& Style) { GetItem(Index)->Assign(Style); }
    int32_t FindEqualStyle(const TRPListInfo& Style, bool AddIfNeeded);
    int32_t FindListStyleByLevels(const TRPListLevelCollection& Levels,
                                  const std::string& StyleName, bool AddIfNeeded);
    // Takes the list as a component: it is told while the list is being
    // destroyed, when only its address is still good.
    void RemoveImageList(const rtl::TComponent* ImageList);
};

} // namespace richtext
