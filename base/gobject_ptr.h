// RAII holders for GLib and GObject resources.
#pragma once

#include <glib-object.h>
#include <glib.h>

#include <memory>
#include <utility>

namespace base {

// Owns one reference to a GObject (or any type with g_object_ref/unref semantics).
template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  // Takes over a reference the caller owns (a "transfer full" return value).
  static GObjectPtr Adopt(T* p) { GObjectPtr r; r.p_ = p; return r; }
  // Adds a reference of its own (a "transfer none" value). Floating references are sunk.
  static GObjectPtr Retain(T* p) {
    GObjectPtr r;
    r.p_ = p ? static_cast<T*>(g_object_ref_sink(p)) : nullptr;
    return r;
  }
  GObjectPtr(const GObjectPtr& o) : p_(o.p_ ? static_cast<T*>(g_object_ref(o.p_)) : nullptr) {}
  GObjectPtr(GObjectPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr o) noexcept { std::swap(p_, o.p_); return *this; }
  ~GObjectPtr() { reset(); }

  void reset() { if (auto* p = std::exchange(p_, nullptr)) g_object_unref(p); }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  T* release() { return std::exchange(p_, nullptr); }

 private:
  T* p_ = nullptr;
};

struct GFreeDeleter { void operator()(void* p) const { g_free(p); } };
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

struct GErrorDeleter { void operator()(GError* e) const { if (e) g_error_free(e); } };
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

struct GVariantDeleter { void operator()(GVariant* v) const { if (v) g_variant_unref(v); } };
using GVariantPtr = std::unique_ptr<GVariant, GVariantDeleter>;

struct GBytesDeleter { void operator()(GBytes* b) const { if (b) g_bytes_unref(b); } };
using GBytesPtr = std::unique_ptr<GBytes, GBytesDeleter>;

struct GMainLoopDeleter { void operator()(GMainLoop* l) const { if (l) g_main_loop_unref(l); } };
using GMainLoopPtr = std::unique_ptr<GMainLoop, GMainLoopDeleter>;

struct GKeyFileDeleter { void operator()(GKeyFile* k) const { if (k) g_key_file_free(k); } };
using GKeyFilePtr = std::unique_ptr<GKeyFile, GKeyFileDeleter>;

// Disconnects a signal handler when it goes out of scope (connected objects may outlive their handlers' target).
class SignalConnection {
 public:
  SignalConnection() = default;
  SignalConnection(gpointer instance, gulong id) : instance_(instance), id_(id) {
    if (instance_) g_object_add_weak_pointer(G_OBJECT(instance_), &instance_);
  }
  SignalConnection(SignalConnection&& o) noexcept { *this = std::move(o); }
  SignalConnection& operator=(SignalConnection&& o) noexcept {
    if (this != &o) {
      Disconnect();
      instance_ = o.instance_;
      id_ = o.id_;
      if (instance_) {
        g_object_remove_weak_pointer(G_OBJECT(instance_), &o.instance_);
        g_object_add_weak_pointer(G_OBJECT(instance_), &instance_);
      }
      o.instance_ = nullptr;
      o.id_ = 0;
    }
    return *this;
  }
  SignalConnection(const SignalConnection&) = delete;
  SignalConnection& operator=(const SignalConnection&) = delete;
  ~SignalConnection() { Disconnect(); }

  bool connected() const { return instance_ != nullptr; }

  void Disconnect() {
    if (instance_) {
      g_object_remove_weak_pointer(G_OBJECT(instance_), &instance_);
      if (id_) g_signal_handler_disconnect(instance_, id_);
    }
    instance_ = nullptr;
    id_ = 0;
  }

 private:
  gpointer instance_ = nullptr;
  gulong id_ = 0;
};

}  // namespace base
