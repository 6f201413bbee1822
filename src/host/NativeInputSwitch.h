#pragma once

namespace corvane {

// The native input switch (CORVANE_NATIVE_INPUT, by the App's rule) as this process read it at
// the first call; later changes of the environment do not count.
bool nativeInputEnabled();

}  // namespace corvane
