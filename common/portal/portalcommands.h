#pragma once

// The words of the portal protocol: the keys of a portal message and the
// command words that travel under "command name". The strings are the wire
// format; the names are what the code uses.

// Keys.
inline constexpr char RCMD_ATTR_CMD[] = "command name";
inline constexpr char RCMD_ATTR_PARAM[] = "param";
inline constexpr char RCMD_ATTR_EXCEPTION[] = "exception";
inline constexpr char RCMD_ATTR_ID[] = "id";
inline constexpr char RCMD_ATTR_IMPL_CLASS[] = "impl class";
inline constexpr char RCMD_ATTR_SLOT[] = "slot";
inline constexpr char RCMD_ATTR_ASYNC[] = "async";
inline constexpr char RCMD_ATTR_PASSWORD[] = "password";

// Commands the front end sends.
inline constexpr char RCMD_INIT[] = "init";
inline constexpr char RCMD_ECHO[] = "echo";
inline constexpr char RCMD_PROBE_APPLICATION_PROPERTIES[] = "probe application properties";
inline constexpr char RCMD_GET_DIRECTORY_INFO[] = "get directory info";
inline constexpr char RCMD_GET_FILEINFO[] = "get file info";
inline constexpr char RCMD_FILE_EXISTS[] = "file exists";
inline constexpr char RCMD_HELPER_EXEC[] = "helper exec";
inline constexpr char RCMD_REBUILD_INDEX[] = "rebuild index";
inline constexpr char RCMD_CREATE_OBJECT[] = "create object";
inline constexpr char RCMD_DESTROY_OBJECT[] = "destroy object";
inline constexpr char RCMD_INVOKE[] = "invoke";
inline constexpr char RCMD_TEST_REMOTE_LAUNCH[] = "test remote launch";
inline constexpr char RCMD_EXPAND_VARS[] = "expand variables";
inline constexpr char RCMD_GET_ENVIRONMENT_VARIABLE[] = "get environment variable";
inline constexpr char RCMD_GET_PATH_CHECKER[] = "get path checker";
inline constexpr char RCMD_ASKPASS_RESPONSE[] = "askpass response";
inline constexpr char RCMD_FORWARD[] = "forward";
inline constexpr char RCMD_FORCE_FORWARD_RESET[] = "force-forward-reset";
inline constexpr char RCMD_QUIT[] = "quit";

// Messages the front end receives unasked.
inline constexpr char RCMD_OBJECT_EMIT[] = "object emit";
inline constexpr char RCMD_ASKPASS_REQUEST[] = "askpass request";
inline constexpr char RCMD_DISCONNECTED[] = "disconnected";
