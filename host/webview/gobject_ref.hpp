#pragma once

#include <glib-object.h>

#include <memory>

namespace velmora::host::webview {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// Owns one reference of a GObject.
template <class T>
using GObjectRef = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference the caller was given (a "transfer full" result, a new object).
template <class T>
GObjectRef<T> adoptRef(T* object) {
  return GObjectRef<T>(object);
}

// Adds a reference of its own.
template <class T>
GObjectRef<T> addRef(T* object) {
  return GObjectRef<T>(static_cast<T*>(g_object_ref(object)));
}

struct GBytesUnref {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using BytesRef = std::unique_ptr<GBytes, GBytesUnref>;

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
// A string GLib handed over.
using GText = std::unique_ptr<char, GFree>;

struct GMainLoopUnref {
  void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};
using MainLoopRef = std::unique_ptr<GMainLoop, GMainLoopUnref>;

}  // namespace velmora::host::webview
