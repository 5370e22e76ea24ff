#include "progpath/FolderPath.h"

TPathStyle NativePathStyle() {
#ifdef _WIN32
  // The executable's path comes in UTF-8, where no trail byte is a '\'.
  return TPathStyle{"\\:", '\\'};
#else
  return TPathStyle{"/", '/'};
#endif
}

std::string FolderCut(const std::string& path, const TPathStyle& style) {
  size_t cut = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (style.IsLeadByte && style.IsLeadByte(c) && i + 1 < path.size()) {
      ++i;  // the trail byte never ends a folder
      continue;
    }
    if (style.CutChars.find(path[i]) != std::string::npos) cut = i + 1;
  }
  return path.substr(0, cut);
}

std::string ParentScan(const std::string& folder, const TPathStyle& style) {
  size_t last = folder.size() < 2
                    ? std::string::npos
                    : folder.rfind(style.Delimiter, folder.size() - 2);
  std::string parent = last == std::string::npos ? "" : folder.substr(0, last);
  return parent + style.Delimiter;
}
