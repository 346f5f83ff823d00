#pragma once
// A throwaway home folder for one test: HOME and the XDG folders point into a fresh
// temporary directory for the test's lifetime, then everything is restored and removed.
#include <string>
#include <vector>

namespace pt::test {

// The application data folder as a path below the home folder (TempHome::path takes it).
inline const std::string kAppData = "Library/Application Support/com.varlo.pellacor/";

class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  // The temp directory holding everything; the home folder is `root()/home`.
  const std::string& root() const { return root_; }
  const std::string& home() const { return home_; }
  // home() joined with a relative path.
  std::string path(const std::string& relative) const;

  // Creates a file (and its parents) with the given content; answers its path.
  std::string write(const std::string& relative, const std::string& content = "") const;
  // Creates a folder (and its parents); answers its path.
  std::string mkdir(const std::string& relative) const;
  // A sparse file of `size` bytes.
  std::string sparse(const std::string& relative, unsigned long long size) const;
  // Sets the modification (and access) time to `days` days ago.
  void age(const std::string& relative, double days) const;

 private:
  std::string root_;
  std::string home_;
  std::vector<std::pair<std::string, std::string>> saved_;  // variable, old value ("\x01" = unset)
};

}  // namespace pt::test
