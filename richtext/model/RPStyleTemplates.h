// Style templates: named bundles of text and paragraph properties with parent
// chains.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Font.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/ImageList.h"
#include "platform/rtl/BitSet.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/PropStreams.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPStyleList.h"

#include <cstdint>
#include <string>
#include <vector>

namespace richtext {

class TRPStyleTemplate;

// The style parts of a template: a text, paragraph or list style whose
// base properties (BaseStyleNo, StyleName, Standard, StyleTemplateId) are
// not stored; reading them raises ERichPaneError "This property is not
// valid here". Each kind defines its class reference and its stored
// properties in its own unit.
template <class TStyleInfo> class TRPSTInfo : public TStyleInfo {
public:
    RTL_DECLARE_CLASS;
    TRPStyleTemplate* GetOwner() const { return owner_; }
    const TRPPropertyTable& GetPropertyTable() const override;

private:
    friend class TRPStyleTemplate;
    TRPStyleTemplate* owner_ = nullptr;
};

using TRPSTFontInfo = TRPSTInfo<TCustomRPFontInfo>;
using TRPSTParaInfo = TRPSTInfo<TCustomRPParaInfo>;
using TRPSTListInfo = TRPSTInfo<TRPListInfo>;
template <> rtl::TPersistentClass TRPSTFontInfo::StaticClass();
template <> rtl::TPersistentClass TRPSTParaInfo::StaticClass();
template <> rtl::TPersistentClass TRPSTListInfo::StaticClass();
template <> const TRPPropertyTable& TRPSTFontInfo::GetPropertyTable() const;
template <> const TRPPropertyTable& TRPSTParaInfo::GetPropertyTable() const;
template <> const TRPPropertyTable& TRPSTListInfo::GetPropertyTable() const;

class TRPStyleTemplateCollection;

// A named bundle of the text and paragraph properties marked valid in it;
// the rest come from its parent, then from the template named "Normal",
// then from style 0 of the sheet.
class TRPStyleTemplate : public rtl::TCollectionItem, public IRPStoredProperties {
public:
    TRPStyleTemplate();
    ~TRPStyleTemplate() override;
    RTL_DECLARE_CLASS;

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& Value);
    // The id, drawn on first use (never 0, unique in the collection).
    TRPStyleTemplateId GetId() const;
    TRPStyleTemplateId GetParentId() const { return parentId_; }
    // Links the parent when the template is in a sheet that is not being
    // loaded; a parent that would close a loop raises ERichPaneError
    // "Circular references are not allowed" and leaves no parent.
    void SetParentId(TRPStyleTemplateId Value);
    TRPStyleTemplate* GetParent() const { return parent_; }
    const std::vector<TRPStyleTemplate*>& GetChildren() const { return children_; }

    TRPSTFontInfo TextStyle;
    TRPSTParaInfo ParaStyle;
    TRPSTListInfo ListStyle;
    TRPFontInfoProperties ValidTextProperties;
    TRPParaInfoProperties1 ValidParaProperties1;
    TRPParaInfoProperties2 ValidParaProperties2;

    void Assign(const rtl::TPersistent& Source) override;
    std::string GetDisplayName() const override { return name_; }

    // Copies the template's properties into the style (the rest from the
    // fallbacks); with Record the style remembers the template and loses
    // the applied properties from its modified sets, without Record its
    // modified properties keep their values.
    void ApplyToTextStyle(TCustomRPFontInfo& TextStyle, const TCustomRPParaInfo* ParaStyle,
                          bool Record) const;
    void ApplyToParaStyle(TCustomRPParaInfo& ParaStyle, bool Record) const;

    TRPStyleTemplateCollection* Templates() const;
    const TRPPropertyTable& GetPropertyTable() const override;

private:
    friend class TRPStyleTemplateCollection;
    bool Linking() const;
    void LeaveParent();
    void SetIdFromStream(TRPStyleTemplateId value) { id_ = value; }
    void SetParentIdFromStream(TRPStyleTemplateId value) {
        LeaveParent();
        parentId_ = value;
    }
    friend struct TRPStyleTemplateProps;

    std::string name_;
    mutable TRPStyleTemplateId id_ = 0;
    TRPStyleTemplateId parentId_ = -1;
    TRPStyleTemplate* parent_ = nullptr;
    std::vector<TRPStyleTemplate*> children_;
};

class TRPStyleTemplateCollection : public rtl::TCollection {
public:
    explicit TRPStyleTemplateCollection(TRPStyle* Owner);
    ~TRPStyleTemplateCollection() override;
    RTL_DECLARE_CLASS;

    rtl::TPersistent* GetOwner() const override;
    TRPStyle* OwnerSheet() const { return owner_; }

    // The format of default names.
    std::string DefStyleName = "Style %d";

    // A new template; it gets a unique default name unless the owner sheet
    // is being loaded.
    TRPStyleTemplate* Add() { return static_cast<TRPStyleTemplate*>(TCollection::Add()); }
    TRPStyleTemplate* GetItem(int32_t Index) const {
        return static_cast<TRPStyleTemplate*>(TCollection::GetItem(Index));
    }
    int32_t FindById(TRPStyleTemplateId Id) const;
    TRPStyleTemplate* GetNormalStyleTemplate() const { return normal_; }
    void ResetTextStyle(TCustomRPFontInfo& TextStyle, const TCustomRPParaInfo* ParaStyle) const;
    void ResetParaStyle(TCustomRPParaInfo& ParaStyle) const;
    // Resolves every parent from its id after loading; a parent that would
    // close a loop is dropped.
    void UpdateParents();
    void Assign(const rtl::TPersistent& Source) override;

protected:
    // Names new templates; unlinks leaving ones from parents and children.
    void Notify(rtl::TCollectionItem& Item, rtl::TCollectionNotification Action) override;

private:
    friend class TRPStyleTemplate;
    void AssignDefaultName(TRPStyleTemplate& item);

    TRPStyle* owner_;
    int32_t lastDefaultNo_ = 0;
    TRPStyleTemplate* normal_ = nullptr;
};

} // namespace richtext
