// The ruler as placed on forms: everything of TCustomRuler, with all its
// properties and events public.
#pragma once

#include "ruler/CustomRuler.h"

namespace ruler {

class TRuler : public TCustomRuler {
public:
    using TCustomRuler::TCustomRuler;
};

} // namespace ruler
