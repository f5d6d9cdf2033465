// The unit's engine-wide values, the style base classes and merging.
#include "richtext/model/RPStyle.h"

#include "richtext/model/RPStyleProps.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Cursors.h"

#include <limits>
#include <mutex>
#include <random>

namespace richtext {

// Holds the engine-wide switches, a generator of random style ids, the custom cursors, and the
// behaviour shared by style collections, above all merging. MergeCollection walks the source
// styles in order, picks or appends a target for each with the help of virtual hooks of the style
// kinds, and records its index in Mapping. Only then does a second pass translate the references
// inside the appended copies, since a reference may point at a style that comes later in the
// source. Ids are drawn under a lock, while the switches are plain globals.
bool RPCompareStyleNames = false;
bool RPResetStandardFlag = true;
bool RPDontStoreListIDs = false;
TRPSpecialCharacters RPVisibleSpecialChars{rpscSpace, rpscNBSP, rpscSoftHyphen, rpscParagraph};

namespace {
struct IdGenerator {
    std::mutex lock;
    std::mt19937 engine{std::random_device{}()};
};
// Built on first use, so an id can be drawn even while other static objects are still being
// constructed.
IdGenerator& TheIdGenerator() {
    static IdGenerator generator;
    return generator;
}

// The flip arrow: an arrow pointing up and to the right, the mirror image
// of the ordinary pointer, with its hot spot at its tip.
void RegisterFlipArrow() {
    gui::TBitmap picture(16, 16);
    gui::TCanvas& canvas = picture.Canvas();
    canvas.Brush.Color = gui::clFuchsia; // the transparent colour, as the corner pixel
    canvas.FillRect({0, 0, 16, 16});
    canvas.Pen.Color = gui::clBlack;
    canvas.Brush.Color = gui::clWhite;
    canvas.Polygon({{15, 0}, {15, 11}, {12, 8}, {9, 14}, {7, 13}, {10, 7}, {5, 7}});
    canvas.ReleasePainter();
    gui::RegisterCursor(crRPFlipArrow, picture, {15, 0});
}
} // namespace

int32_t RPNewStyleId() {
    IdGenerator& g = TheIdGenerator();
    std::lock_guard guard(g.lock);
    // The range starts at 1 because a list style reads an id of 0 as "none yet"; negative ids
    // cannot come out either.
    return std::uniform_int_distribution<int32_t>(1, 2147483646)(g.engine);
}

// Equal seeds followed by the same calls give the same ids, so ids handed out before a reseed can
// come up again.
void RPSeedStyleIds(uint32_t Seed) {
    IdGenerator& g = TheIdGenerator();
    std::lock_guard guard(g.lock);
    g.engine.seed(Seed);
}

void RPRegisterStyleCursors() {
    // The initializer of a local static runs once, so later calls register nothing again.
    static const bool registered = [] {
        gui::RegisterCursor(crJump, gui::crHandPoint);
        RegisterFlipArrow();
        return true;
    }();
    (void)registered;
}

// ---- the base classes ----

RTL_DEFINE_CLASS(TCustomRPInfo, rtl::TCollectionItem);

void TCustomRPInfo::Assign(const rtl::TPersistent& Source) {
    if (auto* info = dynamic_cast<const TCustomRPInfo*>(&Source)) {
        StyleName = info->StyleName;
        BaseStyleNo = info->BaseStyleNo;
        Standard = info->Standard;
        StyleTemplateId = info->StyleTemplateId;
    } else {
        TCollectionItem::Assign(Source);
    }
}

// A style kind that does not override the comparisons equals nothing, so merging in mode 0 appends
// each of its styles.
bool TCustomRPInfo::IsEqualStyle(const TCustomRPInfo&, bool, bool) const {
    return false;
}

bool TCustomRPInfo::IsEqualMapped(const TCustomRPInfo&, const TRPIntegerList&) const {
    return false;
}

int32_t TCustomRPInfo::GetSimilarity(const TCustomRPInfo&) const {
    return 0;
}

const TRPPropertyTable& TCustomRPInfo::GetPropertyTable() const {
    using namespace props;
    static const TRPPropertyTable table = [] {
        TRPPropertyTable t;
        t.Add(Int("BaseStyleNo", &TCustomRPInfo::BaseStyleNo, -1));
        t.Add(String("StyleName", &TCustomRPInfo::StyleName, std::nullopt));
        t.Add(Bool("Standard", &TCustomRPInfo::Standard, true));
        t.Add(Int("StyleTemplateId", &TCustomRPInfo::StyleTemplateId, -1));
        return t;
    }();
    return table;
}

// With a mapping of {4, 7}, reference 1 becomes 7, reference 2 lies outside and becomes -1, and -1
// stays -1.
int32_t TCustomRPInfo::MapReference(int32_t reference, const TRPIntegerList& mapping) {
    if (reference < 0) return reference;
    return reference < mapping.Count() ? mapping.GetItem(reference) : -1;
}

RTL_DEFINE_CLASS(TCustomRPInfos, rtl::TCollection);

TCustomRPInfos::TCustomRPInfos(rtl::TPersistentClass ItemClass, rtl::TPersistent* Owner)
    : rtl::TCollection(ItemClass), owner_(Owner) {}

TRPStyle& TCustomRPInfos::OwnerSheet() const {
    auto* sheet = dynamic_cast<TRPStyle*>(owner_);
    if (!sheet) throw rtl::EConvertError("Invalid class typecast");
    return *sheet;
}

TCustomRPInfo* TCustomRPInfos::GetInfo(int32_t index) const {
    return static_cast<TCustomRPInfo*>(GetItem(index));
}

void TCustomRPInfos::AssignTo(rtl::TPersistent& Dest) const {
    if (auto* list = dynamic_cast<rtl::TStringList*>(&Dest)) {
        list->Clear();
        for (int32_t i = 0; i < Count(); ++i)
            list->Add(GetInfo(i)->StyleName);
    } else {
        rtl::TCollection::AssignTo(Dest);
    }
}

int32_t TCustomRPInfos::FindEqualMapped(const TCustomRPInfo& source, int32_t sourceIndex,
                                        const TRPIntegerList& mapping,
                                        const std::vector<bool>& taken) const {
    auto candidate = [&](int32_t j) {
        return !taken[j] && source.IsEqualMapped(*GetInfo(j), mapping);
    };
    // The same position is tried first, so merging equal sheets keeps each style at its own index
    // even when the sheet holds duplicates.
    if (sourceIndex < Count() && candidate(sourceIndex)) return sourceIndex;
    // Count() includes styles appended earlier in the same merge, so a repeated source style can
    // share the copy made for the first.
    for (int32_t j = 0; j < Count(); ++j)
        if (candidate(j)) return j;
    return -1;
}

// Finds the lowest group that has members, then the best score within it. Ties keep the lower
// index, and -1 comes back only for an empty collection.
int32_t TCustomRPInfos::FindMostSimilar(const TCustomRPInfo& source) const {
    int32_t bestGroup = std::numeric_limits<int32_t>::max();
    for (int32_t j = 0; j < Count(); ++j)
        bestGroup = std::min(bestGroup, source.MergeSearchGroup(*GetInfo(j)));
    int32_t best = -1;
    int32_t bestSimilarity = std::numeric_limits<int32_t>::min();
    for (int32_t j = 0; j < Count(); ++j) {
        const TCustomRPInfo& target = *GetInfo(j);
        if (source.MergeSearchGroup(target) != bestGroup) continue;
        int32_t similarity = source.GetSimilarity(target);
        if (best < 0 || similarity > bestSimilarity) {
            best = j;
            bestSimilarity = similarity;
        }
    }
    return best;
}

void TCustomRPInfos::MergeCollection(const TCustomRPInfos& Source, int32_t Mode,
                                     TRPIntegerList& Mapping, const TRPIntegerList* TextMapping) {
    Mapping.Clear();
    const int32_t oldCount = Count();
    std::vector<bool> taken(static_cast<size_t>(oldCount), false);
    auto append = [&](const TCustomRPInfo& source) {
        auto* copy = static_cast<TCustomRPInfo*>(Add());
        copy->Assign(source);
        copy->TakeIdentityFrom(source);
        // FindEqualMapped indexes this vector by every position in the collection, so it must grow
        // with each appended style.
        taken.push_back(false);
        return Count() - 1;
    };
    for (int32_t i = 0; i < Source.Count(); ++i) {
        const TCustomRPInfo& source = *Source.GetInfo(i);
        int32_t target;
        if (Mode == 2) {
            target = append(source);
        } else if (Mode == 1) {
            // An empty target maps to style 0 rather than to -1, which as a
            // text style number would name the break item.
            target = std::max(FindMostSimilar(source), 0);
        } else {
            target = FindEqualMapped(source, i, Mapping, taken);
            if (target < 0) target = append(source);
            // A freshly appended target is marked too, so two equal source styles of such a kind
            // never end up on one target.
            if (source.TakesMergeTarget()) taken[target] = true;
        }
        Mapping.Add(target);
    }
    // Only appended copies are renumbered; styles that were here before already refer to this
    // collection. With Mapping {0, 5, 6}, a copied BaseStyleNo of 2 becomes 6.
    for (int32_t j = oldCount; j < Count(); ++j) {
        TCustomRPInfo& appended = *GetInfo(j);
        if (RPResetStandardFlag) appended.Standard = false;
        appended.BaseStyleNo = TCustomRPInfo::MapReference(appended.BaseStyleNo, Mapping);
        appended.RenumberReferences(Mapping, TextMapping);
    }
}

} // namespace richtext
