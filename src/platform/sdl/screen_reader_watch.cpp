#include "platform/sdl/screen_reader_watch.h"

#include <dbus/dbus.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstring>

#include "platform/sdl/session_bus.h"

namespace chirovista {
namespace {

constexpr const char* kService = "org.a11y.Bus";
constexpr const char* kPath = "/org/a11y/bus";
constexpr const char* kInterface = "org.a11y.Status";
constexpr const char* kProperty = "ScreenReaderEnabled";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr int kAnswerMs = 2000;

// The boolean held in the variant at `iter`; false for anything else.
bool BoolIn(DBusMessageIter* iter) {
  if (dbus_message_iter_get_arg_type(iter) != DBUS_TYPE_VARIANT) return false;
  DBusMessageIter inside;
  dbus_message_iter_recurse(iter, &inside);
  if (dbus_message_iter_get_arg_type(&inside) != DBUS_TYPE_BOOLEAN) {
    return false;
  }
  dbus_bool_t value = FALSE;
  dbus_message_iter_get_basic(&inside, &value);
  return value != FALSE;
}

// The property as the accessibility bus has it now; false when no such
// bus runs (it is not started for the asking).
bool AskEnabled(DBusConnection* connection) {
  DBusMessage* call =
      dbus_message_new_method_call(kService, kPath, kProperties, "Get");
  if (call == nullptr) return false;
  dbus_message_set_auto_start(call, FALSE);
  dbus_message_append_args(call, DBUS_TYPE_STRING, &kInterface,
                           DBUS_TYPE_STRING, &kProperty, DBUS_TYPE_INVALID);
  DBusError error;
  dbus_error_init(&error);
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(
      connection, call, kAnswerMs, &error);
  dbus_message_unref(call);
  dbus_error_free(&error);
  if (reply == nullptr) return false;
  DBusMessageIter iter;
  const bool enabled = dbus_message_iter_init(reply, &iter) && BoolIn(&iter);
  dbus_message_unref(reply);
  return enabled;
}

// What a PropertiesChanged of the status interface says of the property:
// 1 on, 0 off, -1 nothing, 2 that it changed without saying to what.
int PropertySaid(DBusMessage* message) {
  DBusMessageIter iter;
  if (!dbus_message_iter_init(message, &iter) ||
      dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_STRING) {
    return -1;
  }
  const char* interface = nullptr;
  dbus_message_iter_get_basic(&iter, &interface);
  if (std::strcmp(interface, kInterface) != 0) return -1;
  if (!dbus_message_iter_next(&iter) ||
      dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_ARRAY) {
    return -1;
  }
  DBusMessageIter entries;
  dbus_message_iter_recurse(&iter, &entries);
  for (; dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY;
       dbus_message_iter_next(&entries)) {
    DBusMessageIter entry;
    dbus_message_iter_recurse(&entries, &entry);
    if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING) continue;
    const char* name = nullptr;
    dbus_message_iter_get_basic(&entry, &name);
    if (std::strcmp(name, kProperty) != 0) continue;
    dbus_message_iter_next(&entry);
    return BoolIn(&entry) ? 1 : 0;
  }
  if (!dbus_message_iter_next(&iter) ||
      dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_ARRAY) {
    return -1;
  }
  DBusMessageIter names;
  dbus_message_iter_recurse(&iter, &names);
  for (; dbus_message_iter_get_arg_type(&names) == DBUS_TYPE_STRING;
       dbus_message_iter_next(&names)) {
    const char* name = nullptr;
    dbus_message_iter_get_basic(&names, &name);
    if (std::strcmp(name, kProperty) == 0) return 2;
  }
  return -1;
}

}  // namespace

bool AccessibilityBusRuns() {
  if (!SessionBusNamed()) return false;
  dbus_threads_init_default();
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* connection = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
  dbus_error_free(&error);
  if (connection == nullptr) return false;
  dbus_connection_set_exit_on_disconnect(connection, FALSE);
  bool runs = false;
  DBusMessage* call =
      dbus_message_new_method_call(kService, kPath, kService, "GetAddress");
  if (call != nullptr) {
    // Asked, not started: a bus no one runs is not started for it.
    dbus_message_set_auto_start(call, FALSE);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(
        connection, call, kAnswerMs, &error);
    dbus_message_unref(call);
    dbus_error_free(&error);
    const char* address = nullptr;
    if (reply != nullptr) {
      runs = dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &address,
                                   DBUS_TYPE_INVALID) &&
             address[0] != '\0';
      dbus_message_unref(reply);
    }
  }
  dbus_connection_close(connection);
  dbus_connection_unref(connection);
  return runs;
}

struct ScreenReaderWatch::Bus {
  DBusConnection* connection = nullptr;
  ~Bus() {
    if (connection == nullptr) return;
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
  }
};

ScreenReaderWatch::ScreenReaderWatch(void (*changed)())
    : changed_(changed), bus_(std::make_unique<Bus>()) {
  // Without a bus the client library would start one of its own, which
  // would outlive the program.
  if (!SessionBusNamed()) return;
  dbus_threads_init_default();
  DBusError error;
  dbus_error_init(&error);
  // A connection of its own: SDL's use of the bus on the main thread is
  // left alone.
  bus_->connection = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
  dbus_error_free(&error);
  if (bus_->connection == nullptr) return;
  dbus_connection_set_exit_on_disconnect(bus_->connection, FALSE);
  for (const char* rule :
       {"type='signal',interface='org.freedesktop.DBus.Properties',"
        "member='PropertiesChanged',path='/org/a11y/bus',"
        "arg0='org.a11y.Status'",
        "type='signal',sender='org.freedesktop.DBus',"
        "interface='org.freedesktop.DBus',member='NameOwnerChanged',"
        "arg0='org.a11y.Bus'"}) {
    dbus_bus_add_match(bus_->connection, rule, nullptr);
  }
  dbus_connection_flush(bus_->connection);
  enabled_.store(AskEnabled(bus_->connection));
  stop_fd_.reset(eventfd(0, EFD_CLOEXEC));
  if (!stop_fd_) return;
  thread_ = std::thread([this] { Follow(); });
}

ScreenReaderWatch::~ScreenReaderWatch() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written =
        write(stop_fd_.get(), &one, sizeof one);
    thread_.join();
  }
}

void ScreenReaderWatch::Follow() {
  DBusConnection* connection = bus_->connection;
  int bus_fd = -1;
  if (!dbus_connection_get_unix_fd(connection, &bus_fd)) return;
  while (dbus_connection_get_is_connected(connection)) {
    // What has come in already first, then sleep until more does.
    while (DBusMessage* message = dbus_connection_pop_message(connection)) {
      int now = -1;
      if (dbus_message_is_signal(message, kProperties, "PropertiesChanged")) {
        now = PropertySaid(message);
        if (now == 2) now = AskEnabled(connection) ? 1 : 0;
      } else if (dbus_message_is_signal(message, DBUS_INTERFACE_DBUS,
                                        "NameOwnerChanged")) {
        // A new accessibility bus, or none: ask it, or it is off.
        now = AskEnabled(connection) ? 1 : 0;
      }
      dbus_message_unref(message);
      if (now >= 0 && (now == 1) != enabled_.load()) {
        enabled_.store(now == 1);
        changed_();
      }
    }
    pollfd fds[2] = {{bus_fd, POLLIN, 0}, {stop_fd_.get(), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if ((fds[1].revents & POLLIN) != 0) return;
    dbus_connection_read_write(connection, 0);
  }
}

}  // namespace chirovista
