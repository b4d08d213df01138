/*
 * Counts every vibration request, then forwards it to the installed function, if any.
 */
#include "platform/core/haptics.h"

namespace zo {

void Haptics::Vibrate() {
    ++_count;
    if (_vibrate) _vibrate();
}

}  // namespace zo
