#include "base/standard_output.h"

namespace lomvara {

// A Windows program started without a console or with a closed handle has no descriptor whose
// number a port could take: the C runtime keeps its standard streams apart from the handles
// the program opens, so there is nothing to stand in for.
void GuardStandardStreams() {}

bool StandardOutputWasClosed() { return false; }

}  // namespace lomvara
