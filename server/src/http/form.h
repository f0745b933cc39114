// The fields of a request: URL-encoded or multipart form fields, plus the
// files of a multipart form. Built by the HTTP layer, read by the endpoints.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace zserver {

class Form {
 public:
  // The first value given for a field wins.
  void Add(const std::string& name, const std::string& value) { fields_.emplace(name, value); }
  void AddFile(const std::string& name, std::string content) { files_.emplace(name, std::move(content)); }

  bool Has(const std::string& name) const { return fields_.count(name) > 0; }
  // Empty text when absent.
  std::string Get(const std::string& name) const;
  const std::string* File(const std::string& name) const;
  const std::multimap<std::string, std::string>& fields() const { return fields_; }
  const std::map<std::string, std::string>& files() const { return files_; }

  // The client's address, set by the HTTP layer.
  void SetSource(std::string address) { source_ = std::move(address); }
  const std::string& source() const { return source_; }

 private:
  std::multimap<std::string, std::string> fields_;
  std::map<std::string, std::string> files_;
  std::string source_;
};

}  // namespace zserver
