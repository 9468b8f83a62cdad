// The record of load problems that tools such as tabledump report. The
// model's diagnostics go through the program's one log (host/base/log.h,
// area "model").
#pragma once

#include <string>
#include <vector>

namespace ov::model {

// Problems met while loading the data tables (bad lines, full tables, short
// files). Each is logged once and kept here in order.
class LoadProblems
{
public:
    void add(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const std::vector<std::string>& list() const { return items_; }
    void clear() { items_.clear(); }

private:
    std::vector<std::string> items_;
};

} // namespace ov::model
