/*
 * Carries out the verdicts of decideNavigation on a web view. Navigations arrive through
 * "decide-policy" and requests for a new window through "create" as well; both lead to follow,
 * which hands an address to the system, starts a download or does nothing. Opening an address in
 * the system's handler is asynchronous and reports back through an optional callback.
 */
#include "host/webview/gtk_navigation.hpp"

#include <cstdio>
#include <functional>
#include <memory>

#include "host/webview/gobject_ref.hpp"
#include "host/webview/navigation.hpp"

namespace velmora::host::webview {
namespace {

// Acts on a navigation the policy did not keep in the window; answers whether it stays.
bool follow(WebKitWebView* view, const char* uri, NavigationKind kind) {
  // Only External and a new window's Download have an effect here; the caller must still answer
  // WebKit according to the result.
  switch (decideNavigation(uri, kind)) {
    case NavigationVerdict::Stay:
      return true;
    case NavigationVerdict::External:
      openExternally(uri);
      return false;
    case NavigationVerdict::Download:
      // A new window has no navigation that could become the download, so one is started by
      // address. For the other kinds onDecidePolicy has already turned the decision into a
      // download.
      if (kind == NavigationKind::NewWindow) webkit_web_view_download_uri(view, uri);
      return false;
    case NavigationVerdict::Drop:
      return false;
  }
  return false;
}

gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer) {
  // Must come first: a response decision is not a navigation decision, so the cast below would not
  // hold for it. FALSE leaves it to WebKit's default.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // Stays Other for whatever is neither a new window nor a clicked link, such as a reload or a
  // form.
  NavigationKind kind = NavigationKind::Other;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    kind = NavigationKind::NewWindow;
  } else if (webkit_navigation_action_get_navigation_type(action) ==
             WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) {
    kind = NavigationKind::LinkClick;
  }
  // Settled before follow, because here the running request itself becomes the download and need
  // not be sent again.
  if (kind != NavigationKind::NewWindow &&
      decideNavigation(uri, kind) == NavigationVerdict::Download) {
    webkit_policy_decision_download(decision);
    return TRUE;
  }
  if (follow(view, uri, kind)) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  // TRUE says the decision has been answered; each path to this point has called use or ignore
  // once.
  return TRUE;
}

// window.open and the like: never a second window.
GtkWidget* onCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer) {
  // The answer of follow is dropped on purpose: null is returned for every verdict, and null means
  // that WebKit gets no view for the new window.
  follow(view, webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)),
         NavigationKind::NewWindow);
  return nullptr;
}

}  // namespace

void applyNavigationPolicy(WebKitWebView* view) {
  // window.open must reach the policy, which never opens a second window.
  webkit_settings_set_javascript_can_open_windows_automatically(webkit_web_view_get_settings(view),
                                                                TRUE);
  // No data is passed to either handler, since both get the view they act on as an argument.
  g_signal_connect(view, "decide-policy", G_CALLBACK(&onDecidePolicy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(&onCreate), nullptr);
}

void openExternally(const char* uri, std::function<void(bool opened)> done) {
  // Owned by the callback, which GLib calls exactly once.
  auto owned = std::make_unique<std::function<void(bool)>>(std::move(done));
  g_app_info_launch_default_for_uri_async(
      uri, nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        // Owns the callback again from here, so it is freed on every way out of this function.
        const std::unique_ptr<std::function<void(bool)>> heard(
            static_cast<std::function<void(bool)>*>(data));
        GError* raw = nullptr;
        // On failure GLib fills raw with an error the caller must free, which ErrorPtr does; on
        // success raw stays null.
        const bool opened = g_app_info_launch_default_for_uri_finish(result, &raw) != FALSE;
        if (!opened) {
          const ErrorPtr error(raw);
          // The address may carry a message or a number, so it stays out of the log.
          std::fprintf(stderr, "velmora: no program could open the link: %s\n",
                       error ? error->message : "unknown error");
        }
        // done may be empty, as it is by default, and calling an empty std::function would throw
        // inside a GLib callback.
        if (*heard) (*heard)(opened);
      },
      owned.release());
}

}  // namespace velmora::host::webview
