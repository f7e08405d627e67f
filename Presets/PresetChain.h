// The one way the preset library frees a chain it owns (items, folders, lists, taggers): each
// object is unlinked before it is deleted, so its own destructor finds nothing behind it and a
// chain of any length takes no stack.
#pragma once

// Deletes `first` and every object after it along `next`, and clears `first`.
template <typename T>
void deletePresetChain(T*& first, T* T::*next) {
    T* rest = first;
    first = nullptr;
    while (rest) {
        T* after = rest->*next;
        rest->*next = nullptr;
        delete rest;
        rest = after;
    }
}
