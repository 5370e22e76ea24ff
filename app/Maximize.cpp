#include "app/Maximize.h"

#include <QtGui/qguiapplication_platform.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>
#endif

namespace {

#if QT_CONFIG(xcb)

using TReply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(
          connection,
          xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)),
                          name),
          nullptr),
      &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The 32-bit values of a window's property of the given type; none when the
// window or the property does not exist.
std::vector<uint32_t> Property(xcb_connection_t* connection,
                               xcb_window_t window, xcb_atom_t property,
                               xcb_atom_t type) {
  TReply reply(xcb_get_property_reply(connection,
                                      xcb_get_property(connection, 0, window,
                                                       property, type, 0, 4096),
                                      nullptr),
               &std::free);
  if (!reply || reply->type != type || reply->format != 32) return {};
  auto* values = static_cast<uint32_t*>(xcb_get_property_value(reply.get()));
  return std::vector<uint32_t>(
      values, values + xcb_get_property_value_length(reply.get()) / 4);
}

// Whether a window manager runs that maximizes windows: one that has said so
// on the root window the way window managers do (a check window that names
// itself, so that a manager that has ended does not count) and lists both
// maximized states among what it supports.
bool WindowManagerMaximizes(const QWidget& window) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11) return true;  // not X: the platform maximizes
  xcb_connection_t* connection = x11->connection();
  std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
      xcb_query_tree_reply(
          connection,
          xcb_query_tree(connection, static_cast<xcb_window_t>(window.winId())),
          nullptr),
      &std::free);
  if (!tree) return true;
  const xcb_window_t root = tree->root;

  const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
  std::vector<uint32_t> manager =
      Property(connection, root, check, XCB_ATOM_WINDOW);
  if (manager.size() != 1 ||
      Property(connection, manager[0], check, XCB_ATOM_WINDOW) != manager)
    return false;
  std::vector<uint32_t> supported = Property(
      connection, root, Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
  for (const char* state :
       {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}) {
    if (std::find(supported.begin(), supported.end(),
                  Atom(connection, state)) == supported.end())
      return false;
  }
  return true;
}

#else

bool WindowManagerMaximizes(const QWidget&) { return true; }

#endif

}  // namespace

void ShowMaximized(QWidget& window) {
  window.showMaximized();
  if (WindowManagerMaximizes(window)) return;
  if (QScreen* screen = window.screen())
    window.setGeometry(screen->availableGeometry());
}
