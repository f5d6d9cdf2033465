// A label: a caption of one line in a dialog, with the parent's colour.
#pragma once

#include "platform/gui/Controls.h"

namespace gui {

class TLabel : public TWinControl {
public:
    TLabel();
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    TFont Font;
    const std::string& GetCaption() const { return caption_; }
    void SetCaption(const std::string& Value);

private:
    std::string caption_;
};

} // namespace gui
