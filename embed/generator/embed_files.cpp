// Build-time tool: compresses every file of a built interface folder into one blob and writes
// the C++ source of its EmbeddedFileTable, with the hash sources of the injected scripts.
//
//   velmora_embed_files --dist DIR --output PREFIX --symbol NAME [--inject FILE...]
//
// writes PREFIX.bin (the brotli streams, one after another) and PREFIX.cpp, which pulls the
// blob in with .incbin and defines `const EmbeddedFileTable& velmora::embed::NAME()`.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <brotli/encode.h>
#include <openssl/evp.h>

namespace fs = std::filesystem;

namespace {

struct Options {
  fs::path dist;
  fs::path output;
  std::string symbol;
  std::vector<fs::path> inject;
};

struct Entry {
  std::string key;
  std::size_t fileSize = 0;
  std::string stored;
  std::size_t offset = 0;
};

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

Options parseArguments(int argc, char** argv) {
  Options options;
  bool injecting = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) fail(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--dist") {
      options.dist = value();
      injecting = false;
    } else if (arg == "--output") {
      options.output = value();
      injecting = false;
    } else if (arg == "--symbol") {
      options.symbol = value();
      injecting = false;
    } else if (arg == "--inject") {
      injecting = true;
    } else if (injecting) {
      options.inject.emplace_back(arg);
    } else {
      fail("unknown argument " + arg);
    }
  }
  if (options.dist.empty() || options.output.empty() || options.symbol.empty()) {
    fail("usage: velmora_embed_files --dist DIR --output PREFIX --symbol NAME [--inject FILE...]");
  }
  const bool identifier =
      std::all_of(options.symbol.begin(), options.symbol.end(),
                  [](unsigned char c) { return std::isalnum(c) || c == '_'; }) &&
      !std::isdigit(static_cast<unsigned char>(options.symbol.front()));
  if (!identifier) fail("--symbol must be a C++ identifier");
  return options;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path.string());
  std::ostringstream data;
  data << in.rdbuf();
  if (in.bad()) fail("cannot read " + path.string());
  return std::move(data).str();
}

void writeFile(const fs::path& path, std::string_view data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  out.close();
  if (!out) fail("cannot write " + path.string());
}

std::string compress(const std::string& data) {
  std::string out(BrotliEncoderMaxCompressedSize(data.size()), '\0');
  std::size_t size = out.size();
  const auto ok =
      BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC,
                            data.size(), reinterpret_cast<const std::uint8_t*>(data.data()), &size,
                            reinterpret_cast<std::uint8_t*>(out.data()));
  if (!ok) fail("brotli compression failed");
  out.resize(size);
  return out;
}

// "'sha256-" + base64 of the digest + "'", as script-src admits a script by its bytes.
std::string hashSource(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestSize = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &digestSize, EVP_sha256(), nullptr) != 1) {
    fail("SHA-256 failed");
  }
  std::string base64(4 * ((digestSize + 2) / 3) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), digest,
                                      static_cast<int>(digestSize));
  base64.resize(static_cast<std::size_t>(written));
  return "'sha256-" + base64 + "'";
}

std::vector<Entry> collect(const fs::path& dist) {
  if (!fs::is_directory(dist)) fail(dist.string() + " is not a folder; build the interface first");
  std::vector<Entry> entries;
  for (const auto& item : fs::recursive_directory_iterator(dist)) {
    if (!item.is_regular_file()) continue;
    entries.push_back({"/" + fs::relative(item.path(), dist).generic_string(), 0, {}, 0});
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.key < b.key; });
  if (!std::binary_search(entries.begin(), entries.end(), Entry{"/index.html", 0, {}, 0},
                          [](const Entry& a, const Entry& b) { return a.key < b.key; })) {
    fail(dist.string() + " has no index.html");
  }

  // Quality 11 is slow on the large files; they compress side by side.
  std::vector<std::future<std::pair<std::size_t, std::string>>> jobs;
  jobs.reserve(entries.size());
  for (const auto& entry : entries) {
    jobs.push_back(std::async(std::launch::async, [path = dist / entry.key.substr(1)] {
      std::string data = readFile(path);
      return std::pair{data.size(), compress(data)};
    }));
  }
  std::size_t offset = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    auto [size, stored] = jobs[i].get();
    entries[i].fileSize = size;
    entries[i].stored = std::move(stored);
    entries[i].offset = offset;
    offset += entries[i].stored.size();
  }
  return entries;
}

// A C++ string literal; octal escapes cannot run into the next character.
std::string cppLiteral(std::string_view s) {
  std::string out = "\"";
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c >= 0x7F || c == '?') {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string generateSource(const Options& options, const std::vector<Entry>& entries,
                           const std::vector<std::string>& hashSources, std::size_t blobSize,
                           const fs::path& blobPath) {
  const std::string blobPathText = fs::absolute(blobPath).string();
  if (blobPathText.find_first_of("\"\\\n") != std::string::npos) {
    fail("the build folder's path must not hold quotes, backslashes or line breaks");
  }
  const std::string blob = "velmora_embed_" + options.symbol + "_blob";
  std::ostringstream src;
  src << "// Generated by velmora_embed_files from " << options.dist.generic_string()
      << "; do not edit.\n"
      << "#include <array>\n#include <cstddef>\n#include <string_view>\n\n"
      << "#include \"embed/serving/embedded_file_table.hpp\"\n\n"
      << "asm(\".pushsection .rodata." << blob << ",\\\"a\\\",@progbits\\n\"\n"
      << "    \".balign 16\\n\"\n"
      << "    \".globl " << blob << "\\n\"\n"
      << "    \".hidden " << blob << "\\n\"\n"
      << "    \".type " << blob << ", @object\\n\"\n"
      << "    \"" << blob << ":\\n\"\n"
      << "    \".incbin \\\"" << blobPathText << "\\\"\\n\"\n"
      << "    \".size " << blob << ", . - " << blob << "\\n\"\n"
      << "    \".popsection\\n\");\n\n"
      << "extern \"C\" const unsigned char " << blob << "[];\n\n"
      << "namespace velmora::embed {\nnamespace {\n\n"
      << "constexpr std::size_t kBlobSize = " << blobSize << ";\n\n"
      << "constexpr std::array<EmbeddedFile, " << entries.size() << "> kFiles{{\n";
  for (const auto& e : entries) {
    src << "    {" << cppLiteral(e.key) << ", " << e.offset << ", " << e.stored.size() << ", "
        << e.fileSize << "},\n";
  }
  src << "}};\n\n"
      << "constexpr std::array<std::string_view, " << hashSources.size()
      << "> kScriptHashSources{{\n";
  for (const auto& h : hashSources) src << "    " << cppLiteral(h) << ",\n";
  src << "}};\n\n"
      << "}  // namespace\n\n"
      << "const EmbeddedFileTable& " << options.symbol << "();\n\n"
      << "const EmbeddedFileTable& " << options.symbol << "() {\n"
      << "  static const EmbeddedFileTable table({" << blob << ", kBlobSize}, kFiles,\n"
      << "                                       kScriptHashSources);\n"
      << "  return table;\n}\n\n"
      << "}  // namespace velmora::embed\n";
  return std::move(src).str();
}

void run(const Options& options) {
  const auto entries = collect(options.dist);
  std::vector<std::string> hashSources;
  for (const auto& script : options.inject) hashSources.push_back(hashSource(readFile(script)));

  std::string blob;
  for (const auto& e : entries) blob += e.stored;
  const fs::path blobPath = options.output.string() + ".bin";
  writeFile(blobPath, blob);
  writeFile(options.output.string() + ".cpp",
            generateSource(options, entries, hashSources, blob.size(), blobPath));
}

}  // namespace

int main(int argc, char** argv) {
  try {
    run(parseArguments(argc, argv));
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "velmora_embed_files: " << e.what() << '\n';
    return 1;
  }
}
