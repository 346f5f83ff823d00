/*
 * Connects two handlers to the view, one for navigation and one for permission requests. Returning
 * TRUE tells WebKit that the request has been settled here, so its default handling does not run.
 */
#include "shell/window/navigation_policy.hpp"

#include "shell/page_script.hpp"
#include "shell/window/bridge.hpp"

namespace pt {
namespace {

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  // This test must come before the cast below: a response decision is not a navigation decision
  // and carries no navigation action.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // WebKit's own handling
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string target = uri ? uri : "";
  // A request for a new window fails this test even for an app address, so it is ignored and no
  // second window appears.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_app_uri(target)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  // Links with target _blank, modified clicks and location changes to mailto: alike.
  if (is_external_url_allowed(target)) {
    if (auto opened = open_outside(target); !opened)
      g_warning("cannot open %s: %s", target.c_str(), opened.error().c_str());
  }
  return TRUE;
}

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

}  // namespace

void install_navigation_policy(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
}

}  // namespace pt
