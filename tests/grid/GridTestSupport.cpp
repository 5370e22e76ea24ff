/*
 * Creates, lists and removes the temporary folders the grid tests write into, and reads and writes
 * whole files by UTF-8 path. A TTempFolder picks a random unused name under the system's temporary
 * folder, gives it owner rights alone, and keeps its UTF-8 path in FPath; Path and Names resolve
 * against that path. Every file access goes through FsPath, which on Windows adds the long-path
 * prefix to drive paths. The destructor first restores owner rights across the tree, because the
 * tests remove them, and only then deletes it.
 */
#include "tests/grid/GridTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/FilePath.h"

namespace fs = std::filesystem;

TTempFolder::TTempFolder() {
  std::mt19937_64 random(std::random_device{}());
  const fs::path base = fs::temp_directory_path();
  // create_directory returns false when the name already exists, so another random name is tried;
  // any other failure throws. Up to 100 names are tried.
  for (int attempt = 0; attempt < 100 && FPath.empty(); ++attempt) {
    fs::path folder = base / ("kelvane-test-" + std::to_string(random()));
    if (!fs::create_directory(folder)) continue;
    fs::permissions(folder, fs::perms::owner_all);  // for this user alone
    FPath = folder.u8string();
  }
  if (FPath.empty()) throw std::runtime_error("no temporary folder");
}

TTempFolder::~TTempFolder() {
  // Tests take rights away; give them back to this user so that all goes.
  std::error_code error;
  const fs::path root = FsPath(FPath);
  // The root's rights come back first: without them the folder could not be walked, and nothing
  // under it could be reached.
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, error);
  // Links are skipped because fs::permissions follows them and would change their targets, which
  // may lie outside the folder.
  for (auto it = fs::recursive_directory_iterator(root, error);
       it != fs::recursive_directory_iterator(); it.increment(error))
    if (!it->is_symlink(error))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add,
                      error);
  // Every call here takes an error_code, so the destructor never throws, even when some entry
  // stays.
  fs::remove_all(root, error);
}

std::string TTempFolder::Path(const std::string& name) const {
  return PathInFolder(FPath, name);
}

std::vector<std::string> TTempFolder::Names() const {
  std::vector<std::string> names;
  std::error_code error;
  // A folder that cannot be listed gives an empty list rather than an exception.
  for (const auto& entry : fs::directory_iterator(FsPath(FPath), error))
    names.push_back(entry.path().filename().u8string());
  std::sort(names.begin(), names.end());
  return names;
}

std::filesystem::path FsPath(const std::string& path) {
#ifdef _WIN32
  // The prefix lifts the limit of the path's length, for absolute paths
  // written with '\' alone, as the temporary folder's are.
  if (path.size() > 3 && path[1] == ':' && path[2] == '\\')
    return fs::u8path("\\\\?\\" + path);
#endif
  return fs::u8path(path);
}

// A file that cannot be opened inserts no bytes, so the result is an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(FsPath(path), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A shorter or empty inner vector leaves the cells to its right untouched, as in Fill(grid, {{},
// {"", "x"}}), which sets only row 1.
void Fill(TCellGrid& grid, const std::vector<std::vector<std::string>>& rows) {
  for (size_t row = 0; row < rows.size(); ++row)
    for (size_t col = 0; col < rows[row].size(); ++col)
      grid.SetCells(static_cast<int32_t>(col), static_cast<int32_t>(row),
                    rows[row][col]);
}
