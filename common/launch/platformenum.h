#pragma once

// The host platform handed to every command-line parser: macOS or any
// other system.
namespace Platform {
enum Enum : int {
    MacOS = 0,
    Other = 1,
};
}
