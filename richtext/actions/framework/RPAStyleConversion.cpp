/*
 * Swaps a conversion handler in for the length of one call.
 */
#include "richtext/actions/framework/RPAStyleConversion.h"

#include "richtext/model/RPClasses.h"

namespace richtext {

void RPARunStyleConversion(TCustomRichPaneEdit& Edit,
                           TRPStyleConversionEvent TCustomRichPaneEdit::*Event,
                           void (*SetHandler)(TCustomRichPaneEdit&, const TRPStyleConversionEvent&),
                           const TRPStyleConversionEvent& Handler,
                           const std::function<void()>& Convert) {
    // This has to be a copy, because SetHandler overwrites the member it is read from; the restore
    // below runs when the function is left.
    const TRPStyleConversionEvent previous = Edit.*Event;
    SetHandler(Edit, Handler);
    TRPFinally restore([&] { SetHandler(Edit, previous); });
    Convert();
}

} // namespace richtext
