/*
 * Implements class references and their registry, owning collections, string lists, and component
 * links and streaming. Objects are made through the class reference: a collection creates its
 * items with CreateObject, and its Assign builds new items that then assign themselves from the
 * source's. Components hold free-notification links on both sides, so whichever is destroyed first
 * can unlink itself from the other. A component is streamed as a frame around its state, and
 * reading checks the class name before the target is changed. The registry has a lock;
 * collections, lists and component links have none.
 */
#include "Classes.h"

#include "SysUtils.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace rtl {

bool TClassRef::InheritsFrom(const TClassRef* other) const {
    // Starts at this class, so a class inherits from itself. References are compared by address,
    // which relies on one TClassRef per class; a null other gives false.
    for (const TClassRef* c = this; c; c = c->Parent)
        if (c == other) return true;
    return false;
}

TPersistentClass TPersistent::StaticClass() {
    // The null parent ends the walk in InheritsFrom, and the null Create makes CreateObject return
    // nullptr for this class.
    static const TClassRef ref{"TPersistent", nullptr, nullptr};
    return &ref;
}

void TPersistent::Assign(const TPersistent& Source) {
    // The destination hands the decision to the source, so a source class can support a new
    // destination by overriding AssignTo. Overrides of Assign fall back to this when they don't
    // know the source.
    Source.AssignTo(*this);
}

void TPersistent::AssignTo(TPersistent& Dest) const {
    // Called on Dest, so the roles come out right in the message: a string list assigned to a
    // collection gives "Cannot assign a TStringList to a TCollection".
    Dest.AssignError(*this);
}

void TPersistent::AssignError(const TPersistent& Source) const {
    throw EConvertError("Cannot assign a " + Source.ClassName() + " to a " + ClassName());
}

std::unique_ptr<TPersistent> CreateObject(TPersistentClass c) {
    return c && c->Create ? c->Create() : nullptr;
}

namespace {
struct Registry {
    std::mutex lock;
    std::map<std::string, TPersistentClass, std::less<>> classes;
};
Registry& TheRegistry() {
    // Built on the first call, so a class registered during static initialisation already finds a
    // working map.
    static Registry registry;
    return registry;
}
} // namespace

void RegisterClass(TPersistentClass c) {
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    // A second class with the same name replaces the first. Only the pointer is kept, so the class
    // reference must outlive its entry.
    r.classes[std::string(c->ClassName)] = c;
}

void UnRegisterClass(TPersistentClass c) {
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    auto it = r.classes.find(c->ClassName);
    // The entry goes only if it still belongs to c; a class that has since taken over the name
    // stays registered.
    if (it != r.classes.end() && it->second == c) r.classes.erase(it);
}

TPersistentClass GetClass(std::string_view className) {
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    auto it = r.classes.find(className);
    return it == r.classes.end() ? nullptr : it->second;
}

TPersistentClass FindClass(std::string_view className) {
    TPersistentClass c = GetClass(className);
    if (!c) throw EClassNotFound("Class " + std::string(className) + " not found");
    return c;
}

// ---- collections ----

RTL_DEFINE_CLASS(TCollectionItem, TPersistent);

int32_t TCollectionItem::GetIndex() const {
    // The position is searched for, not stored, so inserting, deleting and moving need no
    // renumbering.
    return collection_ ? collection_->IndexOf(this) : -1;
}

void TCollectionItem::SetIndex(int32_t value) {
    if (collection_) collection_->Move(GetIndex(), value);
}

RTL_DEFINE_CLASS(TCollection, TPersistent);

TCollection::TCollection(TPersistentClass itemClass) : itemClass_(itemClass) {}

// Items are freed here without cnDeleting; call Clear first where Notify has to see them go.
TCollection::~TCollection() = default;

void TCollection::IndexOutOfBounds(int32_t index) {
    throw EListError("List index out of bounds (" + IntToStr(index) + ")");
}

TCollectionItem* TCollection::Add() {
    return Insert(Count());
}

TCollectionItem* TCollection::Insert(int32_t index) {
    // Inserting behind the last item is allowed: with 3 items, 0 to 3 pass and 4 raises.
    CheckIndex(index, Count() + 1);
    std::unique_ptr<TPersistent> object = CreateObject(itemClass_);
    // The class reference tells what the object is: a window of rows adds
    // items by the dozen, where a dynamic cast costs a name comparison.
    if (!object || !itemClass_->InheritsFrom(TCollectionItem::StaticClass()))
        throw EListError("Cannot create an item of " +
                         std::string(itemClass_ ? itemClass_->ClassName : "nil"));
    std::unique_ptr<TCollectionItem> owned(static_cast<TCollectionItem*>(object.release()));
    TCollectionItem* item = owned.get();
    // The link and the ID are set before Notify, so an override sees a complete item. Deleting an
    // item doesn't give its ID back, and Move leaves IDs alone.
    item->collection_ = this;
    item->id_ = nextId_++;
    items_.insert(items_.begin() + index, std::move(owned));
    Notify(*item, TCollectionNotification::cnAdded);
    return item;
}

void TCollection::Delete(int32_t index) {
    CheckIndex(index, Count());
    // Sent while the item is still in the list, so its GetIndex still answers index.
    Notify(*items_[index], TCollectionNotification::cnDeleting);
    // Out of the list before it is destroyed, so that its destructor sees
    // a consistent collection.
    std::unique_ptr<TCollectionItem> item = std::move(items_[index]);
    items_.erase(items_.begin() + index);
}

void TCollection::Clear() {
    while (!items_.empty())
        Delete(Count() - 1);
}

int32_t TCollection::IndexOf(const TCollectionItem* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) return static_cast<int32_t>(i);
    return -1;
}

void TCollection::Move(int32_t from, int32_t to) {
    // The target is the index after the move, not before it: Move(0, 2) on A B C D first leaves B
    // C D, then gives B C A D. No notification is sent.
    CheckIndex(from, Count());
    CheckIndex(to, Count());
    auto item = std::move(items_[from]);
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, std::move(item));
}

void TCollection::Assign(const TPersistent& Source) {
    auto* source = dynamic_cast<const TCollection*>(&Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    // Without this, Clear would destroy the very items about to be copied.
    if (source == this) return;
    Clear();
    for (const auto& item : source->items_)
        Add()->Assign(*item);
}

// ---- string lists ----

RTL_DEFINE_CLASS(TStringList, TPersistent);

const std::string& TStringList::Get(int32_t index) const {
    if (index < 0 || index >= Count())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return strings_[index];
}

int32_t TStringList::Add(std::string s) {
    strings_.push_back(std::move(s));
    return Count() - 1;
}

int32_t TStringList::IndexOf(std::string_view s) const {
    auto it = std::find(strings_.begin(), strings_.end(), s);
    return it == strings_.end() ? -1 : static_cast<int32_t>(it - strings_.begin());
}

void TStringList::Assign(const TPersistent& Source) {
    if (auto* source = dynamic_cast<const TStringList*>(&Source))
        strings_ = source->strings_;
    else
        TPersistent::Assign(Source);
}

// ---- components ----

RTL_DEFINE_CLASS(TComponent, TPersistent);

// The links are left as they are on both objects, since they belong to the object and not to its
// value.
TComponent& TComponent::operator=(const TComponent& other) {
    TPersistent::operator=(other);
    Name = other.Name;
    Tag = other.Tag;
    return *this;
}

TComponent::~TComponent() {
    // Each one told is unlinked first, so that a receiver freeing others
    // from its Notification finds no stale link here.
    while (!freeNotifies_.empty()) {
        TComponent* other = freeNotifies_.back();
        freeNotifies_.pop_back();
        std::erase(other->freeNotifies_, this);
        other->Notification(*this, opRemove);
    }
}

void TComponent::FreeNotification(TComponent* AComponent) {
    if (!AComponent || AComponent == this) return;
    // Looking at one side is enough, because links are added and removed in pairs.
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), AComponent) != freeNotifies_.end())
        return;
    freeNotifies_.push_back(AComponent);
    // The back link also means that this component gets opRemove if AComponent is destroyed first.
    AComponent->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    if (!AComponent) return;
    std::erase(freeNotifies_, AComponent);
    std::erase(AComponent->freeNotifies_, this);
}

namespace {
constexpr char kSignature[4] = {'T', 'P', 'F', '0'};

void WriteShortString(TStream& stream, std::string_view s) {
    if (s.size() > 255) throw EWriteError("Name too long for a component stream");
    uint8_t n = static_cast<uint8_t>(s.size());
    stream.WriteBuffer(&n, 1);
    stream.WriteBuffer(s.data(), n);
}

std::string ReadShortString(TStream& stream) {
    uint8_t n = 0;
    stream.ReadBuffer(&n, 1);
    std::string s(n, '\0');
    stream.ReadBuffer(s.data(), n);
    return s;
}
} // namespace

void WriteComponentFrame(TStream& stream, const TComponentFrame& frame) {
    stream.WriteBuffer(kSignature, 4);
    WriteShortString(stream, frame.ClassName);
    WriteShortString(stream, frame.Name);
    if (frame.State.size() > UINT32_MAX) throw EWriteError("Stream write error");
    uint32_t size = static_cast<uint32_t>(frame.State.size());
    // Low byte first whatever the host's byte order: 300 is written as 2C 01 00 00.
    uint8_t sizeBytes[4] = {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                            static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 24)};
    stream.WriteBuffer(sizeBytes, 4);
    stream.WriteBuffer(frame.State.data(), size);
}

TComponentFrame ReadComponentFrame(TStream& stream) {
    char signature[4];
    stream.ReadBuffer(signature, 4);
    if (!std::equal(signature, signature + 4, kSignature))
        throw EReadError("Invalid stream format");
    TComponentFrame frame;
    frame.ClassName = ReadShortString(stream);
    frame.Name = ReadShortString(stream);
    uint8_t b[4];
    stream.ReadBuffer(b, 4);
    // The top byte is widened before its shift, so sizes from 2 GiB up don't turn negative.
    int64_t size = b[0] | (b[1] << 8) | (b[2] << 16) | (int64_t(b[3]) << 24);
    // Checked before the resize, so a damaged length can't ask for gigabytes of memory.
    if (size > stream.GetSize() - stream.GetPosition()) throw EReadError("Stream read error");
    frame.State.resize(static_cast<size_t>(size));
    stream.ReadBuffer(frame.State.data(), size);
    return frame;
}

void WriteComponent(TStream& stream, const TComponent& component) {
    // The state is collected in memory first because its length goes into the stream ahead of it.
    TMemoryStream state;
    component.WriteState(state);
    WriteComponentFrame(stream, {component.ClassName(), component.Name, state.DataString()});
}

void ReadComponent(TStream& stream, TComponent& component) {
    TComponentFrame frame = ReadComponentFrame(stream);
    // The class must match exactly; a descendant's frame is refused too. Up to here the component
    // is unchanged.
    if (frame.ClassName != component.ClassName())
        throw EReadError("Stream holds a " + frame.ClassName + ", not a " + component.ClassName());
    TMemoryStream stateStream(std::move(frame.State));
    component.Name = std::move(frame.Name);
    component.ReadState(stateStream);
}

} // namespace rtl
