// Style templates: names, ids, parent chains without loops, applying a
// template to text and paragraph styles, and the template collection.
#include "richtext/model/RPStyleProps.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <climits>

namespace richtext {

namespace {

// Lets named templates hand text and paragraph properties down a chain of parents, and keeps those
// chains free of loops. Applying a template walks from it to its ancestors, then fills what is
// left from a fallback in the sheet. A parent is held twice, as a stored id and as pointers in
// both directions derived from it. Reading from a stream sets ids alone, so UpdateParents has to
// run afterwards to build the pointers; outside loading, SetParentId links at once. The collection
// undoes the links of a template that leaves it.
const char* const kNotValidHere = "This property is not valid here";

// The most steps a walk up a parent chain may take: one per template, so
// that a damaged chain can never make a walk endless.
int32_t MaxChain(const TRPStyleTemplate& t) {
    // A template outside a collection gets one step, so it contributes its own properties and no
    // ancestor's.
    return t.Templates() ? t.Templates()->Count() : 1;
}

// The nearest template wins, because what was already applied is taken out at each step. If the
// child has Size valid and its parent has Size and Color, the child supplies Size and the parent
// just Color. Returns the set that was applied, empty for a null start.
TRPFontInfoProperties ApplyTextChain(const TRPStyleTemplate* start, TCustomRPFontInfo& target,
                                     TRPFontInfoProperties requested) {
    TRPFontInfoProperties applied;
    if (!start) return applied;
    int32_t steps = MaxChain(*start);
    for (const TRPStyleTemplate* t = start; t && steps-- > 0; t = t->GetParent()) {
        // The product is the intersection: valid here and requested, less what a nearer template
        // has supplied.
        TRPFontInfoProperties here = t->ValidTextProperties * requested - applied;
        if (!here.Empty()) target.AssignSelectedProperties(t->TextStyle, here);
        applied += here;
    }
    return applied;
}

TRPParaInfoProperties ApplyParaChain(const TRPStyleTemplate* start, TCustomRPParaInfo& target,
                                     TRPParaInfoProperties requested) {
    TRPParaInfoProperties applied;
    if (!start) return applied;
    int32_t steps = MaxChain(*start);
    for (const TRPStyleTemplate* t = start; t && steps-- > 0; t = t->GetParent()) {
        // The valid set is kept in two halves; joining them lets the rest of the walk work as it
        // does for text.
        TRPParaInfoProperties valid = t->ValidParaProperties1 + t->ValidParaProperties2;
        TRPParaInfoProperties here = valid * requested - applied;
        if (!here.Empty()) target.AssignSelectedProperties(t->ParaStyle, here);
        applied += here;
    }
    return applied;
}

TRPParaInfoProperties ModifiedOf(const TParaInfo& p) {
    return p.ModifiedProperties1 + p.ModifiedProperties2;
}

} // namespace

// ---- the parts ----

const TRPPropertyTable& RPTemplatePartBaseProperties() {
    // These names are registered so that reading one raises the error. Without the entries the
    // table would skip them silently as unknown properties.
    static const TRPPropertyTable table = [] {
        TRPPropertyTable t;
        for (const char* name : {"BaseStyleNo", "StyleName", "Standard", "StyleTemplateId"})
            t.Add(props::ReadOnly<rtl::TPersistent>(
                name, [](rtl::TReader&, rtl::TPersistent&, TRPPropReadContext&) {
                    throw ERichPaneError(kNotValidHere);
                }));
        return t;
    }();
    return table;
}

// ---- templates ----

RTL_DEFINE_CLASS(TRPStyleTemplate, rtl::TCollectionItem);

TRPStyleTemplate::TRPStyleTemplate() {
    TextStyle.owner_ = this;
    ParaStyle.owner_ = this;
    ListStyle.owner_ = this;
}

TRPStyleTemplate::~TRPStyleTemplate() = default;

TRPStyleTemplateCollection* TRPStyleTemplate::Templates() const {
    return dynamic_cast<TRPStyleTemplateCollection*>(Collection());
}

// False for a template outside a collection, for a collection without a sheet, and while the sheet
// loads. SetParentId then records the id without making a link.
bool TRPStyleTemplate::Linking() const {
    TRPStyleTemplateCollection* templates = Templates();
    return templates && templates->OwnerSheet() && !templates->OwnerSheet()->IsLoading();
}

// Removes the link on both sides but leaves parentId_ alone; the callers decide what the id
// becomes.
void TRPStyleTemplate::LeaveParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

// Draws the id on first use although the method is const, which is why id_ is mutable.
TRPStyleTemplateId TRPStyleTemplate::GetId() const {
    if (id_ > 0) return id_;
    TRPStyleTemplateCollection* templates = Templates();
    auto taken = [&](TRPStyleTemplateId id) {
        if (!templates) return false;
        for (int32_t i = 0; i < templates->Count(); ++i) {
            const TRPStyleTemplate* other = templates->GetItem(i);
            // Compares the raw field instead of calling GetId, which would draw ids for the other
            // templates and search again from inside this search.
            if (other != this && other->id_ == id) return true;
        }
        return false;
    };
    // Ids are drawn from 1: 0 and below mean "not assigned yet".
    do
        id_ = RPNewStyleId();
    while (taken(id_));
    return id_;
}

void TRPStyleTemplate::SetName(const std::string& Value) {
    if (Value == name_) return;
    TRPStyleTemplateCollection* templates = Templates();
    // The collection caches its Normal template, so a rename has to drop the cache, but not when
    // it points at another template of that name. The spelling must match exactly, and the last
    // template to take the name is the cached one.
    if (templates && name_ == "Normal" && templates->normal_ == this) templates->normal_ = nullptr;
    name_ = Value;
    if (templates && Value == "Normal") templates->normal_ = this;
}

void TRPStyleTemplate::SetParentId(TRPStyleTemplateId Value) {
    if (Value == parentId_) return;
    LeaveParent();
    // The id is kept even when no link follows, as during loading or when no template has that id.
    // UpdateParents can then resolve it later.
    parentId_ = Value;
    if (!Linking() || Value <= 0) return;
    TRPStyleTemplateCollection* templates = Templates();
    int32_t index = templates->FindById(Value);
    if (index < 0) return;
    TRPStyleTemplate* parent = templates->GetItem(index);
    // Walks up from the new parent looking for this template. If B already has parent A and A is
    // now given parent B, the walk goes from B to A and finds the loop. Naming a template as its
    // own parent is caught at the first step.
    int32_t steps = templates->Count();
    for (const TRPStyleTemplate* t = parent; t && steps-- > 0; t = t->parent_)
        if (t == this) {
            parentId_ = -1;
            throw ERichPaneError("Circular references are not allowed");
        }
    parent_ = parent;
    parent->children_.push_back(this);
}

void TRPStyleTemplate::Assign(const rtl::TPersistent& Source) {
    auto* source = dynamic_cast<const TRPStyleTemplate*>(&Source);
    if (!source) {
        TCollectionItem::Assign(Source);
        return;
    }
    TextStyle.Assign(source->TextStyle);
    ParaStyle.Assign(source->ParaStyle);
    // An id means something only inside its own collection. Copies between collections get their
    // parents from the collection's Assign, which translates the ids.
    if (Collection() && Collection() == source->Collection()) SetParentId(source->parentId_);
    SetName(source->name_);
    ValidTextProperties = source->ValidTextProperties;
    ValidParaProperties1 = source->ValidParaProperties1;
    ValidParaProperties2 = source->ValidParaProperties2;
}

// Fills the style from several sources in falling priority: this template's chain, the chain of
// the paragraph's template, then one fallback from the sheet. Each later source is offered just
// what the earlier ones left over.
void TRPStyleTemplate::ApplyToTextStyle(TCustomRPFontInfo& TextStyle,
                                        const TCustomRPParaInfo* ParaStyle, bool Record) const {
    auto* target = dynamic_cast<TFontInfo*>(&TextStyle);
    TRPFontInfoProperties requested = RPAllFontInfoProperties;
    if (!Record && target) requested -= target->ModifiedProperties;
    TRPFontInfoProperties done = ApplyTextChain(this, TextStyle, requested);
    TRPStyleTemplateCollection* templates = Templates();
    if (ParaStyle && ParaStyle->StyleTemplateId > 0 && templates) {
        int32_t index = templates->FindById(ParaStyle->StyleTemplateId);
        if (index >= 0) {
            const TRPStyleTemplate* paraTemplate = templates->GetItem(index);
            TRPFontInfoProperties rest = RPAllFontInfoProperties - done;
            if (target && target->StyleTemplateId != paraTemplate->GetId())
                rest -= target->ModifiedProperties;
            done += ApplyTextChain(paraTemplate, TextStyle, rest);
        }
    }
    // A target that is not a TFontInfo, such as the text part of a template, has no modified set
    // or template id to update and gets no fallback values.
    if (!target) return;
    if (Record) {
        // What the templates supplied no longer counts as modified by hand. Properties that no
        // template supplied stay in the set and so are left out of the fallback below.
        target->ModifiedProperties -= done;
        target->StyleTemplateId = GetId();
    }
    TRPFontInfoProperties remaining = RPAllFontInfoProperties - done - target->ModifiedProperties;
    if (remaining.Empty() || !templates) return;
    // The two fallbacks are alternatives. When a Normal template exists, style 0 is not consulted,
    // and whatever Normal's chain does not supply keeps its present value.
    if (templates->GetNormalStyleTemplate()) {
        ApplyTextChain(templates->GetNormalStyleTemplate(), TextStyle, remaining);
    } else if (TRPStyle* sheet = templates->OwnerSheet();
               sheet && sheet->GetTextStyles().Count() > 0) {
        TextStyle.AssignSelectedProperties(*sheet->GetTextStyles().GetItem(0), remaining);
    }
}

// Works like ApplyToTextStyle but without a second template between this chain and the fallback.
void TRPStyleTemplate::ApplyToParaStyle(TCustomRPParaInfo& ParaStyle, bool Record) const {
    auto* target = dynamic_cast<TParaInfo*>(&ParaStyle);
    TRPParaInfoProperties requested = RPAllParaInfoProperties;
    if (!Record && target) requested -= ModifiedOf(*target);
    TRPParaInfoProperties done = ApplyParaChain(this, ParaStyle, requested);
    if (!target) return;
    if (Record) {
        // The applied set spans both halves, so it is subtracted from each.
        target->ModifiedProperties1 -= done;
        target->ModifiedProperties2 -= done;
        target->StyleTemplateId = GetId();
    }
    TRPParaInfoProperties remaining = RPAllParaInfoProperties - done - ModifiedOf(*target);
    TRPStyleTemplateCollection* templates = Templates();
    if (remaining.Empty() || !templates) return;
    if (templates->GetNormalStyleTemplate()) {
        ApplyParaChain(templates->GetNormalStyleTemplate(), ParaStyle, remaining);
    } else if (TRPStyle* sheet = templates->OwnerSheet();
               sheet && sheet->GetParaStyles().Count() > 0) {
        ParaStyle.AssignSelectedProperties(*sheet->GetParaStyles().GetItem(0), remaining);
    }
}

// The stored form of a template (a friend for the id).
struct TRPStyleTemplateProps {
    static TRPPropertyTable Make() {
        using namespace props;
        using T = TRPStyleTemplate;
        TRPPropertyTable t;
        t.Add(Accessor<T, std::string>(
            "Name", [](const T& o) { return o.GetName(); },
            [](T& o, const std::string& v) { o.SetName(v); }, StringCodec{}, nullptr));
        TRPProperty id;
        id.Name = "IDProp";
        // The id is stored unconditionally, and writing it goes through GetId, which draws one if
        // needed. A stored ParentId therefore has an id to match.
        id.IsStored = [](const rtl::TPersistent&) { return true; };
        id.Write = [](rtl::TWriter& w, const rtl::TPersistent& o) {
            w.WriteInteger(As<T>(o).GetId());
        };
        id.Read = [](rtl::TReader& r, rtl::TPersistent& o, TRPPropReadContext&) {
            As<T>(o).SetIdFromStream(r.ReadInteger());
        };
        t.Add(std::move(id));
        // Reading stores the parent's id only: the parent may come later in
        // the stream, and UpdateParents links every template once all are
        // read (dropping a link that would close a loop).
        t.Add(Accessor<T, TRPStyleTemplateId>(
            "ParentId", [](const T& o) { return o.GetParentId(); },
            [](T& o, TRPStyleTemplateId v) { o.SetParentIdFromStream(v); },
            IntCodec<TRPStyleTemplateId>{}, [](const T& o) { return o.GetParentId() != -1; }));
        // A temporary part is enough to reach the table: the text part returns a static one that
        // outlives it.
        Nested(t, "TextStyle", &T::TextStyle, TRPSTFontInfo().GetPropertyTable());
        Nested(t, "ParaStyle", &T::ParaStyle, TRPSTParaInfo().GetPropertyTable());
        t.Add(Set("ValidTextProperties", &T::ValidTextProperties, RPFontInfoPropertyNames));
        t.Add(ParaHalf("ValidParaProperties1", &T::ValidParaProperties1, RPParaInfoProperties1Mask,
                       RPParaInfoPropertyNames));
        t.Add(ParaHalf("ValidParaProperties2", &T::ValidParaProperties2, RPParaInfoProperties2Mask,
                       RPParaInfoPropertyNames));
        return t;
    }
};

const TRPPropertyTable& TRPStyleTemplate::GetPropertyTable() const {
    static const TRPPropertyTable table = TRPStyleTemplateProps::Make();
    return table;
}

// ---- the collection ----

RTL_DEFINE_CLASS(TRPStyleTemplateCollection, rtl::TCollection);

TRPStyleTemplateCollection::TRPStyleTemplateCollection(TRPStyle* Owner)
    : rtl::TCollection(TRPStyleTemplate::StaticClass()), owner_(Owner) {}

// Clearing must happen here. Once the base destructor runs, virtual calls no longer reach this
// class's Notify, and normal_ is gone.
TRPStyleTemplateCollection::~TRPStyleTemplateCollection() {
    Clear();
}

rtl::TPersistent* TRPStyleTemplateCollection::GetOwner() const {
    return owner_;
}

// Anything but an addition is treated as the item leaving the collection.
void TRPStyleTemplateCollection::Notify(rtl::TCollectionItem& Item,
                                        rtl::TCollectionNotification Action) {
    auto& item = static_cast<TRPStyleTemplate&>(Item);
    if (Action == rtl::TCollectionNotification::cnAdded) {
        if (!owner_ || !owner_->IsLoading()) AssignDefaultName(item);
        return;
    }
    // Leaving: no other template may keep pointing at it.
    item.LeaveParent();
    // The children become roots; they are not passed on to the grandparent. Resetting their ids
    // keeps UpdateParents from looking for the lost parent again.
    for (TRPStyleTemplate* child : item.children_) {
        child->parent_ = nullptr;
        child->parentId_ = -1;
    }
    item.children_.clear();
    if (normal_ == &item) normal_ = nullptr;
}

void TRPStyleTemplateCollection::AssignDefaultName(TRPStyleTemplate& item) {
    // The new item is already counted, so a count of 1 means the list was empty and numbering
    // starts over.
    if (Count() == 1) lastDefaultNo_ = 0;
    auto used = [&](const std::string& name) {
        for (int32_t i = 0; i < Count(); ++i)
            if (GetItem(i) != &item && GetItem(i)->GetName() == name) return true;
        return false;
    };
    // With a format that has no number every name is alike: the search
    // stops once more names were tried than there are templates.
    std::string name;
    // With n templates, n + 1 different names are tried against n - 1 others, so a format with a
    // number finds a free one. If the loop runs out, the last name tried is used although it is
    // taken.
    for (int32_t tries = 0; tries <= Count(); ++tries) {
        // Wrapping before the increment avoids signed overflow. From 0, the default format gives
        // Style 1, and if that is taken, Style 2.
        if (lastDefaultNo_ == INT32_MAX) lastDefaultNo_ = 0;
        name = rtl::Format(DefStyleName, {int64_t{++lastDefaultNo_}});
        if (!used(name)) break;
    }
    item.SetName(name);
}

// Asks through GetId, so a search can assign ids to templates that had none. Returns -1 when
// nothing matches.
int32_t TRPStyleTemplateCollection::FindById(TRPStyleTemplateId Id) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (GetItem(i)->GetId() == Id) return i;
    return -1;
}

// Without a Normal template the style becomes a copy of style 0, and with neither of them it is
// left unchanged.
void TRPStyleTemplateCollection::ResetTextStyle(TCustomRPFontInfo& TextStyle,
                                                const TCustomRPParaInfo* ParaStyle) const {
    if (normal_) {
        normal_->ApplyToTextStyle(TextStyle, ParaStyle, true);
    } else if (owner_ && owner_->GetTextStyles().Count() > 0) {
        TextStyle.Assign(*owner_->GetTextStyles().GetItem(0));
        if (auto* f = dynamic_cast<TFontInfo*>(&TextStyle)) {
            // The copy may have brought along the modified set of style 0; a reset style starts
            // with nothing modified and no template.
            f->ModifiedProperties.Clear();
            f->StyleTemplateId = -1;
        }
    }
}

void TRPStyleTemplateCollection::ResetParaStyle(TCustomRPParaInfo& ParaStyle) const {
    if (normal_) {
        normal_->ApplyToParaStyle(ParaStyle, true);
    } else if (owner_ && owner_->GetParaStyles().Count() > 0) {
        ParaStyle.Assign(*owner_->GetParaStyles().GetItem(0));
        if (auto* p = dynamic_cast<TParaInfo*>(&ParaStyle)) {
            p->ModifiedProperties1.Clear();
            p->ModifiedProperties2.Clear();
            p->StyleTemplateId = -1;
        }
    }
}

void TRPStyleTemplateCollection::UpdateParents() {
    // All old pointers go first, so that the loop check below sees just the links made in this
    // pass. The ids stay, since the links are rebuilt from them.
    for (int32_t i = 0; i < Count(); ++i) {
        GetItem(i)->parent_ = nullptr;
        GetItem(i)->children_.clear();
    }
    for (int32_t i = 0; i < Count(); ++i) {
        TRPStyleTemplate* item = GetItem(i);
        if (item->parentId_ <= 0) continue;
        int32_t index = FindById(item->parentId_);
        if (index < 0) continue;
        // A stored chain may close a loop: the link that would close it is
        // not made, and the template is left without parent.
        TRPStyleTemplate* parent = GetItem(index);
        bool loop = false;
        // If A names B and B names A, A comes first and gets its link; for B the walk goes from A
        // to B, so B loses its parent. The order of the items decides which link is dropped.
        int32_t steps = Count();
        for (const TRPStyleTemplate* t = parent; t && steps-- > 0; t = t->parent_)
            if (t == item) loop = true;
        if (loop) {
            item->parentId_ = -1;
            continue;
        }
        item->parent_ = parent;
        parent->children_.push_back(item);
    }
}

void TRPStyleTemplateCollection::Assign(const rtl::TPersistent& Source) {
    auto* source = dynamic_cast<const TRPStyleTemplateCollection*>(&Source);
    if (!source) {
        TCollection::Assign(Source);
        return;
    }
    // Clearing below would otherwise empty the source as well.
    if (source == this) return;
    Clear();
    for (int32_t i = 0; i < source->Count(); ++i)
        Add()->Assign(*source->GetItem(i));
    // Parents need a second pass because one may stand after its child. Ids are not copied by the
    // template's Assign, so a parent is found by position: if the source's item 2 has its item 0
    // as parent, item 2 here gets the id of item 0 here.
    for (int32_t i = 0; i < source->Count(); ++i)
        if (const TRPStyleTemplate* parent = source->GetItem(i)->GetParent())
            GetItem(i)->SetParentId(GetItem(source->IndexOf(parent))->GetId());
}

} // namespace richtext
