// The ruler's hints and tab menu captions in the current interface
// language; the alignments that paragraphs cannot hold get "-", which the
// menu draws as a separator.
#pragma once

namespace ruler {

class TCustomRuler;

void RPALocalizeRuler(TCustomRuler& Ruler);

} // namespace ruler
