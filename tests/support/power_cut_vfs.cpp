#include "tests/support/power_cut_vfs.h"

#include <algorithm>
#include <set>

namespace platform::testing {

namespace {

// A file's bytes as its pages hold them, whatever its length, and the
// length.
struct Image {
  std::string bytes;
  int64_t length = 0;
};

std::string PageOf(const std::string& bytes, int64_t page, int size) {
  std::string out(static_cast<size_t>(size), '\0');
  const int64_t from = page * size;
  if (from < static_cast<int64_t>(bytes.size()))
    bytes.copy(out.data(), static_cast<size_t>(size), static_cast<size_t>(from));
  return out;
}

}  // namespace

void PowerCutVfs::Begin(const std::string& name, std::string bytes) {
  base_[name] = bytes;
  SetFile(name, std::move(bytes));
  steps_.clear();
}

void PowerCutVfs::Note(File* f, Step step) {
  const auto it = names_.find(f);
  if (it == names_.end()) return;
  step.name = it->second;
  steps_.push_back(std::move(step));
}

int PowerCutVfs::Open(std::string_view name, int access, int share,
                      File** out) {
  const int code = MemoryVfs::Open(name, access, share, out);
  if (code == kOk) {
    names_[*out] = std::string(name);
    base_.emplace(std::string(name), FileBytes(std::string(name)));
  }
  return code;
}

int PowerCutVfs::Create(std::string_view name, File** out) {
  const int code = MemoryVfs::Create(name, out);
  if (code == kOk) {
    names_[*out] = std::string(name);
    base_[std::string(name)] = std::string();
  }
  return code;
}

int PowerCutVfs::Close(File* f) {
  names_.erase(f);
  return MemoryVfs::Close(f);
}

int PowerCutVfs::Write(File* f, int64_t offset, const void* buf, int32_t len,
                       int32_t* done) {
  const int code = MemoryVfs::Write(f, offset, buf, len, done);
  if (*done > 0)
    Note(f, Step{{}, Kind::kWrite, offset,
                 std::string(static_cast<const char*>(buf),
                             static_cast<size_t>(*done))});
  return code;
}

int PowerCutVfs::Truncate(File* f, int64_t len) {
  const int code = MemoryVfs::Truncate(f, len);
  if (code == kOk) Note(f, Step{{}, Kind::kCut, len, {}});
  return code;
}

int PowerCutVfs::Sync(File* f) {
  const int code = MemoryVfs::Sync(f);
  if (code == kOk) Note(f, Step{{}, Kind::kFlush, 0, {}});
  return code;
}

std::string PowerCutVfs::StepName(int i) const {
  const Step& s = steps_.at(static_cast<size_t>(i));
  switch (s.kind) {
    case Kind::kWrite:
      return "write " + std::to_string(s.offset) + "+" +
             std::to_string(s.bytes.size());
    case Kind::kCut:
      return "cut " + std::to_string(s.offset);
    case Kind::kFlush:
      break;
  }
  return "flush";
}

bool PowerCutVfs::ForEachCrash(
    const std::string& name, int steps,
    const std::function<bool(const std::string&)>& see, int64_t most) const {
  std::vector<const Step*> mine;
  for (int i = 0; i < steps && i < Steps(); ++i)
    if (steps_[static_cast<size_t>(i)].name == name)
      mine.push_back(&steps_[static_cast<size_t>(i)]);
  size_t flushed = 0;  // the steps up to the last flush are on the disk
  for (size_t i = 0; i < mine.size(); ++i)
    if (mine[i]->kind == Kind::kFlush) flushed = i + 1;

  const auto apply = [](Image& image, const Step& s) {
    if (s.kind == Kind::kWrite) {
      const size_t end = static_cast<size_t>(s.offset) + s.bytes.size();
      if (image.bytes.size() < end) image.bytes.resize(end, '\0');
      image.bytes.replace(static_cast<size_t>(s.offset), s.bytes.size(), s.bytes);
      image.length = std::max<int64_t>(image.length, static_cast<int64_t>(end));
    } else if (s.kind == Kind::kCut) {
      image.length = s.offset;
    }
  };
  const auto base = base_.find(name);
  Image disk;
  if (base != base_.end()) {
    disk.bytes = base->second;
    disk.length = static_cast<int64_t>(base->second.size());
  }
  for (size_t i = 0; i < flushed; ++i) apply(disk, *mine[i]);

  // The page writes since the last flush, in order, and the lengths the
  // file had since.
  struct PageWrite {
    int64_t page;
    std::string bytes;
  };
  std::vector<PageWrite> writes;
  std::vector<int64_t> lengths = {disk.length};
  Image cache = disk;
  for (size_t i = flushed; i < mine.size(); ++i) {
    const Step& s = *mine[i];
    apply(cache, s);
    if (s.kind == Kind::kWrite && !s.bytes.empty()) {
      for (int64_t p = s.offset / page_size_;
           p <= (s.offset + static_cast<int64_t>(s.bytes.size()) - 1) / page_size_; ++p)
        writes.push_back(PageWrite{p, PageOf(cache.bytes, p, page_size_)});
    }
    if (std::find(lengths.begin(), lengths.end(), cache.length) == lengths.end())
      lengths.push_back(cache.length);
  }

  const int64_t total =
      (static_cast<int64_t>(writes.size()) + 1) * static_cast<int64_t>(lengths.size());
  if (total > most) return false;
  std::set<std::string> given;
  std::string bytes = disk.bytes;
  for (size_t held = 0; held <= writes.size(); ++held) {
    if (held > 0) {
      const PageWrite& w = writes[held - 1];
      const size_t at = static_cast<size_t>(w.page * page_size_);
      if (bytes.size() < at + w.bytes.size()) bytes.resize(at + w.bytes.size(), '\0');
      bytes.replace(at, w.bytes.size(), w.bytes);
    }
    for (int64_t length : lengths) {
      std::string image = bytes;
      image.resize(static_cast<size_t>(length), '\0');
      if (given.insert(image).second && !see(image)) return false;
    }
  }
  return true;
}

}  // namespace platform::testing
