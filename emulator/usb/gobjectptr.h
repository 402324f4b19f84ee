#pragma once

#include <glib-object.h>
#include <memory>

namespace pelu::emulator {

// A reference to a GObject, given back when the pointer ends.
struct GObjectUnref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

} // namespace pelu::emulator
