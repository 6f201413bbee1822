/*
 * Gives a coordinate space its text name; a value outside the enum gets "boardLogical" too.
 */
#include "ink/InkInputBatch.h"

namespace corvane {

std::string_view inkSampleCoordinateSpaceName(InkSampleCoordinateSpace space) {
    switch (space) {
        case InkSampleCoordinateSpace::boardLogical:
            return "boardLogical";
    }
    return "boardLogical";
}

}  // namespace corvane
