// The page end of the bridge: the ClientBridge object in every script context of every frame, the page calls
// waiting for their reply, and the functions page script offered to native code. One object per web process; it
// runs on the process's main thread. It knows pages and frames only by id and talks to the native end through a
// PageTransport, so it runs against any JavaScriptCore context (tests use jsc_context_new()).
#pragma once

#include <glib.h>
#include <jsc/jsc.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "base/gobject_ptr.h"

namespace comp {

using PageId = std::uint64_t;   // a browser (web page) of this process
using FrameId = std::uint64_t;  // a frame; unique within the process

class PageTransport {
 public:
  virtual ~PageTransport() = default;
  // Sends message `name` with `params` (a GVariant tuple; floating references are sunk) to the native end of
  // the page.
  virtual void SendToNative(PageId page, const char* name, GVariant* params) = 0;
};

class PageBridge : public std::enable_shared_from_this<PageBridge> {
 public:
  static std::shared_ptr<PageBridge> Create(PageTransport* transport);
  ~PageBridge();
  PageBridge(const PageBridge&) = delete;
  PageBridge& operator=(const PageBridge&) = delete;

  // A frame got a new script context (a new window object): the frame's previous context is released and
  // `ClientBridge` is installed in the new one as a read-only global with read-only members.
  void OnWindowObjectCleared(PageId page, FrameId frame, bool is_main_frame, JSCContext* context);
  // The frame, or the whole page, went away: its context is released.
  void OnFrameGone(FrameId frame);
  void OnPageGone(PageId page);

  // Checks and dispatches one message from the native end. False (nothing done) for an unknown name or
  // arguments of another type.
  bool HandleMessage(PageId page, const char* name, GVariant* params);

  // Focus moved in a page: sends "FocusedNodeChanged" when the editable state differs from the last one sent.
  void OnFocusedNodeChanged(PageId page, bool editable);

  std::size_t pending_call_count() const { return pending_calls_.size(); }
  std::size_t page_function_count() const { return page_functions_.size(); }
  // Starts page-call ids elsewhere (tests of the wrap-around).
  void set_next_page_call_id_for_testing(std::int32_t id) { next_page_call_id_ = id; }

 private:
  struct FrameRecord {
    PageId page = 0;
    bool is_main = false;
    std::uint64_t generation = 0;  // names one context of the frame; bindings of older contexts are stale
    base::GObjectPtr<JSCContext> context;
  };
  struct PendingCall {
    PageId page = 0;
    base::GObjectPtr<JSCContext> context;
    base::GObjectPtr<JSCValue> callback;
  };
  struct PageFunction {
    base::GObjectPtr<JSCContext> context;
    base::GObjectPtr<JSCValue> function;
  };
  struct Binding;  // what each installed native function knows: the bridge, page, frame and context

  explicit PageBridge(PageTransport* transport);
  static void OnCall(GPtrArray* args, gpointer binding);
  static void OnRegister(GPtrArray* args, gpointer binding);
  // The frame record if `binding` still names the frame's current context.
  FrameRecord* LiveFrame(const Binding& binding);
  void Call(const Binding& binding, GPtrArray* args);
  void Register(const Binding& binding, GPtrArray* args);
  void ReleaseContext(FrameId frame, JSCContext* context);
  void ExecuteJsCallback(PageId page, std::int32_t id, bool error, const char* result_json);
  void CallJsFunction(PageId page, const char* name, const char* params_json, std::int32_t id, std::int64_t frame);

  PageTransport* transport_;
  std::int32_t next_page_call_id_ = 0;
  std::map<std::int32_t, PendingCall> pending_calls_;
  std::map<std::pair<std::string, FrameId>, PageFunction> page_functions_;
  std::map<FrameId, FrameRecord> frames_;
  std::map<PageId, FrameId> main_frames_;
  std::map<PageId, bool> editable_focus_;
  std::uint64_t next_generation_ = 1;
};

}  // namespace comp
