/*
 * Defines inlineA() in the header, so callers link nothing extra.
 */
#pragma once

inline int inlineA() {
    return 3;
}
