// The base of every style: stored properties in the tagged property form,
// the style and style-collection base classes.
#pragma once

#include "richtext/model/RPTypes.h"

namespace richtext {

// The stored properties of a class (name, default, how they are written,
// read and copied); defined inside this unit.
class TRPPropertyTable;

// An object whose stored properties a table describes.
class IRPStoredProperties {
public:
    virtual const TRPPropertyTable& GetPropertyTable() const = 0;

protected:
    ~IRPStoredProperties() = default;
};

// A style collection in the property form: the byte 14, each style with
// the properties that differ from their defaults, the end byte.
void RPWriteStyleCollection(rtl::TStream& Stream, const rtl::TCollection& Collection);
// Replaces the collection's items by those of the stream. Raises EReadError
// when the data does not begin with 14 or is malformed; answers True when
// properties of unknown names were skipped.
bool RPReadStyleCollection(rtl::TStream& Stream, rtl::TCollection& Collection);

// ---- base classes ----

// The base of every style.
class TCustomRPInfo : public rtl::TCollectionItem, public IRPStoredProperties {
public:
    RTL_DECLARE_CLASS;

    int32_t BaseStyleNo = -1;
    std::string StyleName;
    bool Standard = true;
    TRPStyleTemplateId StyleTemplateId = -1;

    // Copies StyleName, BaseStyleNo, Standard and StyleTemplateId from
    // another style; other sources go to the platform's assignment.
    void Assign(const rtl::TPersistent& Source) override;
    std::string GetDisplayName() const override { return StyleName; }

    // The comparisons each style kind provides.
    virtual bool IsEqualStyle(const TCustomRPInfo& Value, bool IgnoreReferences,
                              bool IgnoreID) const;
    // Equality used by merging: this style comes from the collection merged
    // in, Value from the receiving one; Mapping holds the target index of
    // every source style before this one.
    virtual bool IsEqualMapped(const TCustomRPInfo& Value, const TRPIntegerList& Mapping) const;
    virtual int32_t GetSimilarity(const TCustomRPInfo& Value) const;

    // What a style kind adds to merging. A style that takes its target for
    // itself (a numbered list) keeps other sources from reusing it.
    virtual bool TakesMergeTarget() const { return false; }
    // Groups targets for the search of the most similar one: the lowest
    // group that has members is searched.
    virtual int32_t MergeSearchGroup(const TCustomRPInfo& /*target*/) const { return 0; }
    // Called on an appended copy with the style it was copied from.
    virtual void TakeIdentityFrom(const TCustomRPInfo& /*source*/) {}
    // Renumbers the appended copy's references to other styles.
    virtual void RenumberReferences(const TRPIntegerList& /*mapping*/,
                                    const TRPIntegerList* /*textMapping*/) {}

    // A style reference through a mapping: negative references stay, those
    // outside the mapping become -1 (none).
    static int32_t MapReference(int32_t reference, const TRPIntegerList& mapping);

    const TRPPropertyTable& GetPropertyTable() const override;
};

// A collection of styles of one kind, owned by the style sheet.
class TCustomRPInfos : public rtl::TCollection {
public:
    TCustomRPInfos(rtl::TPersistentClass ItemClass, rtl::TPersistent* Owner);

    RTL_DECLARE_CLASS;

    rtl::TPersistent* GetOwner() const override { return owner_; }
    TCustomRPInfo* GetInfo(int32_t index) const; // EListError outside the collection

    // Merges Source (a collection of the same kind) into this one. Mode 0
    // reuses equal styles and appends the others, mode 1 maps to the most
    // similar style, mode 2 appends all. Mapping receives the target index
    // of every source style (0 when there is no target at all).
    void MergeCollection(const TCustomRPInfos& Source, int32_t Mode, TRPIntegerList& Mapping,
                         const TRPIntegerList* TextMapping);

protected:
    // To a string list: every StyleName in order.
    void AssignTo(rtl::TPersistent& Dest) const override;
    // The owner as a style sheet; the platform's class-cast error when the
    // owner is something else.
    TRPStyle& OwnerSheet() const;

private:
    int32_t FindEqualMapped(const TCustomRPInfo& source, int32_t sourceIndex,
                            const TRPIntegerList& mapping, const std::vector<bool>& taken) const;
    int32_t FindMostSimilar(const TCustomRPInfo& source) const;

    rtl::TPersistent* owner_;
};

} // namespace richtext
