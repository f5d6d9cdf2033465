// The component stream of controls: a list of named properties (bounds,
// visibility, enabled state, tab stop, then each class's own: captions,
// texts, colours, borders, fonts), then the owned children, each as the
// component stream of its class. Sizes read from a stream are kept within
// what a picture of the control may hold, and children are only made of
// classes registered as controls.
#include "platform/gui/Controls.h"

#include "platform/gui/Graphic.h"

#include <algorithm>

namespace gui {

namespace {

// How deep children may nest in one stream.
constexpr int kMaxNesting = 16;
// Counted per thread, so streams read at the same time on two threads do not add to each other's
// depth.
thread_local int nesting = 0;

constexpr int32_t kMaxFontSize = 1000;

// The font is flattened into four dotted names that ReadFont matches letter for letter, so a name
// changed here must change there too.
void WriteFont(rtl::TWriter& w, const TFont& font) {
    w.WritePropName("Font.Name");
    w.WriteString(font.GetName());
    w.WritePropName("Font.Size");
    w.WriteInteger(font.GetSize());
    w.WritePropName("Font.Color");
    w.WriteInteger(static_cast<int32_t>(font.GetColor()));
    std::vector<std::string_view> style;
    const std::pair<TFontStyle, std::string_view> names[] = {{fsBold, "fsBold"},
                                                             {fsItalic, "fsItalic"},
                                                             {fsUnderline, "fsUnderline"},
                                                             {fsStrikeOut, "fsStrikeOut"}};
    // Flags go out in table order: a bold underlined font writes fsBold, fsUnderline. A plain font
    // writes an empty set, which on reading clears the styles the font had.
    for (const auto& [flag, name] : names)
        if (font.GetStyle().Contains(flag)) style.push_back(name);
    w.WritePropName("Font.Style");
    w.WriteSet(style);
}

// A False answer means nothing was read: the value still waits in the reader, so the caller can
// offer the same name to another class or skip it.
bool ReadFont(const std::string& name, rtl::TReader& r, TFont& font) {
    if (name == "Font.Name") {
        font.SetName(r.ReadString());
    } else if (name == "Font.Size") {
        // Sizes outside the range are pulled to its nearer end: 0 becomes 1 and 5000 becomes 1000.
        font.SetSize(std::clamp(r.ReadInteger(), 1, kMaxFontSize));
    } else if (name == "Font.Color") {
        font.SetColor(static_cast<TColor>(r.ReadInteger()));
    } else if (name == "Font.Style") {
        TFontStyles style;
        for (const std::string& ident : r.ReadSet()) {
            if (ident == "fsBold") style.Include(fsBold);
            if (ident == "fsItalic") style.Include(fsItalic);
            if (ident == "fsUnderline") style.Include(fsUnderline);
            if (ident == "fsStrikeOut") style.Include(fsStrikeOut);
        }
        font.SetStyle(style);
    } else {
        return false;
    }
    return true;
}

int32_t ReadSize(rtl::TReader& r) {
    return std::clamp(r.ReadInteger(), 0, kMaxGraphicSide);
}

} // namespace

// ---- windowed controls ----

void TWinControl::WriteState(rtl::TStream& Stream) const {
    rtl::TWriter w(Stream);
    WriteProperties(w);
    // A control that owns nothing writes no Controls property, and reading such a stream leaves
    // the children already there alone.
    if (!owned_.empty()) WriteChildren(w);
    w.WriteListEnd();
}

void TWinControl::ReadState(rtl::TStream& Stream) {
    rtl::TReader r(Stream);
    // Properties may come in any order and take effect as they are read. Each turn has to consume
    // the whole value, because the next one starts by reading a name; that is why unknown values
    // are skipped explicitly.
    while (!r.EndOfList()) {
        const std::string name = r.ReadPropName();
        if (name == "Controls")
            ReadChildren(r);
        else if (!ReadProperty(name, r))
            r.SkipValue();
    }
    r.ReadListEnd();
}

void TWinControl::WriteProperties(rtl::TWriter& w) const {
    const std::pair<std::string_view, int32_t> bounds[] = {{"Left", bounds_.Left},
                                                           {"Top", bounds_.Top},
                                                           {"Width", bounds_.Width()},
                                                           {"Height", bounds_.Height()}};
    for (const auto& [name, value] : bounds) {
        w.WritePropName(name);
        w.WriteInteger(value);
    }
    w.WritePropName("Visible");
    w.WriteBoolean(visible_);
    w.WritePropName("Enabled");
    w.WriteBoolean(enabled_);
    w.WritePropName("TabStop");
    w.WriteBoolean(tabStop_);
}

bool TWinControl::ReadProperty(const std::string& Name, rtl::TReader& r) {
    // Each bound arrives alone and is combined with the three the control has now. From (0, 0, 75,
    // 25), Left 10 gives (10, 0, 75, 25), and a following Width 100 gives (10, 0, 100, 25).
    const TRect b = bounds_;
    if (Name == "Left")
        SetBounds(r.ReadInteger(), b.Top, b.Width(), b.Height());
    else if (Name == "Top")
        SetBounds(b.Left, r.ReadInteger(), b.Width(), b.Height());
    else if (Name == "Width")
        SetBounds(b.Left, b.Top, ReadSize(r), b.Height());
    else if (Name == "Height")
        SetBounds(b.Left, b.Top, b.Width(), ReadSize(r));
    else if (Name == "Visible")
        SetVisible(r.ReadBoolean());
    else if (Name == "Enabled")
        SetEnabled(r.ReadBoolean());
    else if (Name == "TabStop")
        SetTabStop(r.ReadBoolean());
    else
        return false;
    return true;
}

// Only owned children are stored; controls merely parented here are left out. Each child becomes
// one binary value holding its complete component stream, so ReadChildren can look at its class
// before making anything.
void TWinControl::WriteChildren(rtl::TWriter& w) const {
    w.WritePropName("Controls");
    w.WriteListBegin();
    for (const auto& child : owned_) {
        rtl::TMemoryStream frame;
        rtl::WriteComponent(frame, *child);
        w.WriteBinary(frame.DataString());
    }
    w.WriteListEnd();
}

void TWinControl::ReadChildren(rtl::TReader& r) {
    // Checked before the count goes up, so a refused level leaves the count as it was. Depths 0 to
    // 15 pass, which makes 16 levels.
    if (nesting >= kMaxNesting) throw rtl::EReadError("Controls are nested too deeply");
    ++nesting;
    // Lowers the count on every way out, exceptions included; otherwise one bad stream would
    // shorten the depth left to later reads on this thread.
    struct Leave {
        ~Leave() { --nesting; }
    } leave;
    // The list read replaces the owned children instead of adding to them.
    owned_.clear();
    r.ReadListBegin();
    while (!r.EndOfList()) {
        rtl::TMemoryStream frame(r.ReadBinary());
        // Reading the class name moves the frame's position, so the frame is rewound below before
        // ReadComponent reads it from the start.
        const std::string className = rtl::ReadComponentFrame(frame).ClassName;
        rtl::TPersistentClass cls = rtl::GetClass(className);
        // The registry may hold classes that are not controls, so the ancestry is tested before an
        // object is made.
        if (!cls || !cls->InheritsFrom(TControl::StaticClass()))
            throw rtl::EReadError("Class " + className + " is not a control class");
        std::unique_ptr<rtl::TPersistent> object = rtl::CreateObject(cls);
        auto* control = dynamic_cast<TControl*>(object.get());
        if (!control) throw rtl::EReadError("Class " + className + " is not a control class");
        // Ownership moves only after the cast has succeeded; until then the first pointer still
        // frees the object if an exception is raised.
        object.release();
        std::unique_ptr<TControl> child(control);
        frame.SetPosition(0);
        // The child is read completely before it is inserted, so one that fails is freed without
        // having been shown here.
        rtl::ReadComponent(frame, *child);
        InsertControl(std::move(child));
    }
    r.ReadListEnd();
}

// ---- buttons, edit boxes and panels ----

void TButton::WriteProperties(rtl::TWriter& w) const {
    TWinControl::WriteProperties(w);
    w.WritePropName("Caption");
    w.WriteString(caption_);
    WriteFont(w, Font);
}

bool TButton::ReadProperty(const std::string& Name, rtl::TReader& r) {
    if (Name == "Caption") {
        SetCaption(r.ReadString());
        return true;
    }
    // The order is free to change only while ReadFont consumes nothing for names it does not know;
    // the base class then finds the value unread.
    return ReadFont(Name, r, Font) || TWinControl::ReadProperty(Name, r);
}

void TEdit::WriteProperties(rtl::TWriter& w) const {
    TWinControl::WriteProperties(w);
    w.WritePropName("Text");
    w.WriteString(GetText());
    w.WritePropName("Color");
    w.WriteInteger(static_cast<int32_t>(color_));
    w.WritePropName("BorderStyle");
    w.WriteIdent(borderStyle_ == bsSingle ? "bsSingle" : "bsNone");
    w.WritePropName("Ctl3D");
    w.WriteBoolean(Ctl3D);
    WriteFont(w, Font);
}

// An identifier other than bsNone reads as bsSingle, so an unknown border style still gives a
// bordered edit.
bool TEdit::ReadProperty(const std::string& Name, rtl::TReader& r) {
    if (Name == "Text")
        SetText(r.ReadString());
    else if (Name == "Color")
        SetColor(static_cast<TColor>(r.ReadInteger()));
    else if (Name == "BorderStyle")
        SetBorderStyle(r.ReadIdent() == "bsNone" ? bsNone : bsSingle);
    else if (Name == "Ctl3D")
        Ctl3D = r.ReadBoolean();
    else
        return ReadFont(Name, r, Font) || TWinControl::ReadProperty(Name, r);
    return true;
}

void TPanel::WriteProperties(rtl::TWriter& w) const {
    TWinControl::WriteProperties(w);
    w.WritePropName("Caption");
    w.WriteString(caption_);
    w.WritePropName("Color");
    w.WriteInteger(static_cast<int32_t>(color_));
}

bool TPanel::ReadProperty(const std::string& Name, rtl::TReader& r) {
    if (Name == "Caption")
        SetCaption(r.ReadString());
    else if (Name == "Color")
        SetColor(static_cast<TColor>(r.ReadInteger()));
    else
        return TWinControl::ReadProperty(Name, r);
    return true;
}

} // namespace gui
