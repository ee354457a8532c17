// Small argument helpers shared by the qrt812 commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qrt::cli {

bool wants_help(const std::vector<std::string>& args);

// Value of "--name VALUE" (also "--name=VALUE"); removes both from args.
std::optional<std::string> take_option(std::vector<std::string>& args, const std::string& name);

// A whole decimal number within [lo, hi], or a UsageError naming what it is.
long parse_int(const std::string& text, long lo, long hi, const std::string& what);

// The whole file, or an exception with a clear message.
std::vector<std::uint8_t> read_file_bytes(const std::string& path);

// Standard error is a terminal (the progress bar is drawn in place).
bool isatty_stderr();

// Ends with ext, compared without letter case.
bool has_extension(const std::string& path, const std::string& ext);

}  // namespace qrt::cli
