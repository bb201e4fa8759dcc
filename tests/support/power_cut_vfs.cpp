/*
 * Forwards file calls to an in-memory cache and notes the ones that change or flush a file as
 * steps; what the disk held is worked out later by replaying those steps over start_. The replays
 * rest on Flushed, which applies the steps that a later flush of the same name covers and marks
 * the rest as waiting. Waiting cuts the marked steps into page-sized parts, DiskAfter applies a
 * chosen subset of them, and ForEachCrash builds the possible states of each file and combines
 * them. These replays leave the cache and the record alone, so one run can be asked about many
 * cuts.
 */
#include "tests/support/power_cut_vfs.h"

#include <algorithm>
#include <set>
#include <utility>

namespace platform::testing {

namespace {

// What a step or a waiting part does to a disk that holds it exactly.
void Apply(PowerCutVfs::Disk& disk, const PowerCutVfs::Pending& p) {
  // Making empties a file that is already there, and removing one that is absent does nothing, so
  // neither needs the lookup that writes and cuts go on to.
  switch (p.kind) {
    case PowerCutVfs::Pending::kCreate:
      disk[p.name].clear();
      return;
    case PowerCutVfs::Pending::kRemove:
      disk.erase(p.name);
      return;
    default:
      break;
  }
  const auto it = disk.find(p.name);
  if (it == disk.end()) return;  // its making did not reach the disk
  std::string& bytes = it->second;
  if (p.kind == PowerCutVfs::Pending::kTruncate) {
    bytes.resize(static_cast<size_t>(p.offset), '\0');
    return;
  }
  const size_t end = static_cast<size_t>(p.offset) + p.bytes.size();
  // A write past the end fills the gap with zeros: 2 bytes at offset 6 of a 4-byte file give 8
  // bytes, with bytes 4 and 5 zero.
  if (bytes.size() < end) bytes.resize(end, '\0');
  bytes.replace(static_cast<size_t>(p.offset), p.bytes.size(), p.bytes);
}

// One file as a disk that keeps the length apart holds it: its pages,
// whatever its length, and the length.
struct Image {
  bool there = false;
  std::string bytes;
  // ForEachCrash moves this along with the steps only in its cache image; for disk images the
  // possible lengths come from its lengths table.
  int64_t length = 0;
};

// What one file may be on the disk: there or not, and its bytes.
using FileState = std::pair<bool, std::string>;

}  // namespace

void PowerCutVfs::SetFile(const std::string& name, std::string bytes) {
  // Has to run before steps_ is cleared, because it replays them; keeping each waiting part brings
  // the disk level with all that was recorded.
  start_ = DiskAfter(Steps(), [](size_t, const Pending&) { return true; });
  steps_.clear();
  calls_ = 0;
  cache_.SetFile(name, bytes);
  start_[name] = std::move(bytes);
}

void PowerCutVfs::Note(int call, Kind kind, const std::string& name, int64_t offset,
                       std::string bytes) {
  steps_.push_back(Step{kind, name, offset, std::move(bytes), call});
}

std::string PowerCutVfs::NameOf(File* f) const {
  const auto it = names_.find(f);
  return it == names_.end() ? std::string() : it->second;
}

int PowerCutVfs::Open(std::string_view name, int access, int share, File** out) {
  Call();
  const int code = cache_.Open(name, access, share, out);
  if (code == kOk) names_[*out] = std::string(name);
  return code;
}

int PowerCutVfs::Create(std::string_view name, File** out) {
  const int call = Call();
  const int code = cache_.Create(name, out);
  // A failed call has used up its number but leaves no step.
  if (code != kOk) return code;
  names_[*out] = std::string(name);
  Note(call, Kind::kMake, std::string(name));
  return kOk;
}

int PowerCutVfs::Remove(std::string_view name) {
  const int call = Call();
  const int code = cache_.Remove(name);
  if (code == kOk) Note(call, Kind::kRemove, std::string(name));
  return code;
}

// Closing a file flushes nothing.
int PowerCutVfs::Close(File* f) {
  Call();
  names_.erase(f);
  return cache_.Close(f);
}

int PowerCutVfs::Read(File* f, int64_t offset, void* buf, int32_t len, int32_t* done) {
  Call();
  return cache_.Read(f, offset, buf, len, done);
}

int PowerCutVfs::Write(File* f, int64_t offset, const void* buf, int32_t len,
                       int32_t* done) {
  const int call = Call();
  const int code = cache_.Write(f, offset, buf, len, done);
  // Goes by the byte count and not by the code, so a write that fails after storing some bytes
  // still records those bytes.
  if (*done > 0)
    Note(call, Kind::kWrite, NameOf(f), offset,
         std::string(static_cast<const char*>(buf), static_cast<size_t>(*done)));
  return code;
}

int PowerCutVfs::Length(File* f, int64_t* len) {
  Call();
  return cache_.Length(f, len);
}

int PowerCutVfs::Truncate(File* f, int64_t len) {
  const int call = Call();
  const int code = cache_.Truncate(f, len);
  if (code == kOk) Note(call, Kind::kCut, NameOf(f), len);
  return code;
}

int PowerCutVfs::Sync(File* f) {
  const int call = Call();
  const int code = cache_.Sync(f);
  if (code == kOk) Note(call, Kind::kFlush, NameOf(f));
  return code;
}

int PowerCutVfs::Identify(File* f, std::string_view name, AtName* at) {
  Call();
  return cache_.Identify(f, name, at);
}

int PowerCutVfs::Lock(File* f, uint32_t offset, uint32_t length, bool lock) {
  Call();
  return cache_.Lock(f, offset, length, lock);
}

int PowerCutVfs::Stat(std::string_view name, EntryKind* kind) {
  Call();
  return cache_.Stat(name, kind);
}

int PowerCutVfs::CurrentDir(std::string* out) { return cache_.CurrentDir(out); }

// Calls are numbered from 0 and steps are noted in call order, so the answer is the length of a
// prefix. With a create, a write, a read and a sync as calls 0 to 3, StepsWithin(3) is 2: the read
// has a number but no step.
int PowerCutVfs::StepsWithin(int calls) const {
  int n = 0;
  while (n < Steps() && steps_[static_cast<size_t>(n)].call < calls) ++n;
  return n;
}

std::string PowerCutVfs::StepName(int i) const {
  // at() throws for an index outside the recorded steps.
  const Step& s = steps_.at(static_cast<size_t>(i));
  switch (s.kind) {
    case Kind::kWrite:
      return "write " + s.name + " " + std::to_string(s.offset) + "+" +
             std::to_string(s.bytes.size());
    case Kind::kCut:
      return "cut " + s.name + " " + std::to_string(s.offset);
    case Kind::kMake:
      return "make " + s.name;
    case Kind::kRemove:
      return "remove " + s.name;
    case Kind::kFlush:
      break;
  }
  return "flush " + s.name;
}

PowerCutVfs::Disk PowerCutVfs::Flushed(int steps, std::vector<bool>* waiting) const {
  steps = std::min(steps, Steps());
  // Flushes are matched to steps by name, so a flush through one open also covers what another
  // open of that name wrote.
  std::map<std::string, int> last_flush;
  for (int i = 0; i < steps; ++i)
    if (steps_[static_cast<size_t>(i)].kind == Kind::kFlush)
      last_flush[steps_[static_cast<size_t>(i)].name] = i;
  Disk disk = start_;
  waiting->assign(static_cast<size_t>(steps), false);
  for (int i = 0; i < steps; ++i) {
    const Step& s = steps_[static_cast<size_t>(i)];
    if (s.kind == Kind::kFlush) continue;
    const auto flush = last_flush.find(s.name);
    // With make, write, flush, write on one file as steps 0 to 3, the last flush is 2: steps 0 and
    // 1 are applied and step 3 waits.
    if (flush == last_flush.end() || flush->second < i) {
      (*waiting)[static_cast<size_t>(i)] = true;
      continue;
    }
    switch (s.kind) {
      case Kind::kMake:
        Apply(disk, Pending{Pending::kCreate, s.name, 0, {}});
        break;
      case Kind::kRemove:
        Apply(disk, Pending{Pending::kRemove, s.name, 0, {}});
        break;
      case Kind::kWrite:
        Apply(disk, Pending{Pending::kWrite, s.name, s.offset, s.bytes});
        break;
      case Kind::kCut:
        Apply(disk, Pending{Pending::kTruncate, s.name, s.offset, {}});
        break;
      case Kind::kFlush:
        break;
    }
  }
  return disk;
}

std::vector<PowerCutVfs::Pending> PowerCutVfs::Waiting(int steps) const {
  std::vector<bool> waiting;
  Flushed(steps, &waiting);
  std::vector<Pending> out;
  for (size_t i = 0; i < waiting.size(); ++i) {
    if (!waiting[i]) continue;
    const Step& s = steps_[i];
    switch (s.kind) {
      case Kind::kMake:
        out.push_back({Pending::kCreate, s.name, 0, {}});
        break;
      case Kind::kRemove:
        out.push_back({Pending::kRemove, s.name, 0, {}});
        break;
      case Kind::kCut:
        out.push_back({Pending::kTruncate, s.name, s.offset, {}});
        break;
      case Kind::kWrite:
        for (int64_t at = s.offset, end = s.offset + static_cast<int64_t>(s.bytes.size());
             at < end;) {
          // Each part ends at a page boundary or at the end of the write. With pages of 1024, 100
          // bytes at offset 1000 become 24 bytes at 1000 and 76 at 1024.
          const int64_t next = std::min(end, (at / page_size_ + 1) * page_size_);
          out.push_back({Pending::kWrite, s.name, at,
                         s.bytes.substr(static_cast<size_t>(at - s.offset),
                                        static_cast<size_t>(next - at))});
          at = next;
        }
        break;
      case Kind::kFlush:
        break;
    }
  }
  return out;
}

PowerCutVfs::Disk PowerCutVfs::DiskAfter(
    int steps, const std::function<bool(size_t, const Pending&)>& keep) const {
  std::vector<bool> waiting;
  Disk disk = Flushed(steps, &waiting);
  // The index given to keep() is the place in this list. Parts are applied in step order, and
  // Apply skips writes to a file that is not there, so leaving out the making of a new file loses
  // its writes too.
  const std::vector<Pending> parts = Waiting(steps);
  for (size_t i = 0; i < parts.size(); ++i)
    if (keep(i, parts[i])) Apply(disk, parts[i]);
  return disk;
}

bool PowerCutVfs::ForEachCrash(int steps, const std::function<bool(const Disk&)>& see,
                               int64_t most) const {
  std::vector<bool> waiting;
  const Disk flushed = Flushed(steps, &waiting);
  std::map<std::string, std::vector<const Step*>> mine;  // what waits, by file
  // Gives files with nothing waiting an empty list, so that they still appear, in their one state,
  // in each disk.
  for (const auto& [name, bytes] : flushed) mine[name];
  for (size_t i = 0; i < waiting.size(); ++i)
    if (waiting[i]) mine[steps_[i].name].push_back(&steps_[i]);

  // Of each file, what the disk may hold.
  std::vector<std::pair<std::string, std::vector<FileState>>> files;
  int64_t total = 1;
  for (const auto& [name, waits] : mine) {
    Image disk;
    const auto it = flushed.find(name);
    if (it != flushed.end()) disk = Image{true, it->second, static_cast<int64_t>(it->second.size())};
    // The disk as the steps reach it in order, each with the lengths the
    // file had between the makings and removals around it.
    std::vector<std::pair<Image, size_t>> reached = {{disk, 0}};
    std::vector<std::vector<int64_t>> lengths = {{}};
    if (disk.there) lengths[0].push_back(disk.length);
    // Two images advance together: cache has each step complete, while disk takes the data page by
    // page, and each stage of disk goes into reached.
    Image cache = disk;
    for (const Step* s : waits) {
      switch (s->kind) {
        case Kind::kMake:
        case Kind::kRemove:
          // A making or removal starts a new segment of lengths, so lengths from before it are not
          // paired with data from after it.
          cache = Image{s->kind == Kind::kMake, {}, 0};
          disk = cache;
          lengths.emplace_back();
          reached.emplace_back(disk, lengths.size() - 1);
          break;
        case Kind::kCut:
          // Only the length moves. The bytes stay, and no new image is needed because the cut
          // changes no page; the new length joins the segment's list below.
          cache.length = s->offset;
          break;
        case Kind::kWrite: {
          const size_t end = static_cast<size_t>(s->offset) + s->bytes.size();
          if (cache.bytes.size() < end) cache.bytes.resize(end, '\0');
          cache.bytes.replace(static_cast<size_t>(s->offset), s->bytes.size(), s->bytes);
          cache.length = std::max<int64_t>(cache.length, static_cast<int64_t>(end));
          // Runs over the pages the write touches and copies each whole from the cache image,
          // zero-filled past its end. A write over three pages adds three images.
          for (int64_t p = s->offset / page_size_; p <= (static_cast<int64_t>(end) - 1) / page_size_;
               ++p) {
            const size_t at = static_cast<size_t>(p * page_size_);
            const size_t size = static_cast<size_t>(page_size_);
            if (disk.bytes.size() < at + size) disk.bytes.resize(at + size, '\0');
            std::string page(size, '\0');
            if (at < cache.bytes.size()) cache.bytes.copy(page.data(), size, at);
            disk.bytes.replace(at, size, page);
            reached.emplace_back(disk, lengths.size() - 1);
          }
          break;
        }
        case Kind::kFlush:
          break;
      }
      // Kept free of repeats. An absent file adds no length, so the segment after a removal stays
      // empty.
      std::vector<int64_t>& now = lengths.back();
      if (cache.there && std::find(now.begin(), now.end(), cache.length) == now.end())
        now.push_back(cache.length);
    }

    int64_t count = 0;
    // Counts pairs of image and length before duplicates drop out, so that too large a case stops
    // before its strings are built. An empty segment counts as one, for the absent file.
    for (const auto& [image, segment] : reached)
      count += std::max<int64_t>(1, static_cast<int64_t>(lengths[segment].size()));
    if (count > most) return false;
    std::set<FileState> seen;
    std::vector<FileState> states;
    const auto add = [&](FileState state) {
      if (seen.insert(state).second) states.push_back(std::move(state));
    };
    for (const auto& [image, segment] : reached) {
      if (!image.there) {
        add({false, {}});
        continue;
      }
      // Every image is paired with every length of its segment. With pages of 1024, a flushed file
      // of 1024 bytes and a waiting write of 2048 at its end give 3 images and 2 lengths, so 6
      // pairs; at length 1024 all three images agree, which leaves 4 states if both pages hold
      // nonzero data.
      for (int64_t length : lengths[segment]) {
        std::string bytes = image.bytes;
        bytes.resize(static_cast<size_t>(length), '\0');
        add({true, std::move(bytes)});
      }
    }
    // Each file has at least one state, so the product never falls to 0. Both factors are at most
    // `most`, which with the default of 2^20 keeps it within 2^40.
    total *= static_cast<int64_t>(states.size());
    if (total > most) return false;
    files.emplace_back(name, std::move(states));
  }

  // Every choice of one state for each file.
  std::vector<size_t> at(files.size(), 0);
  for (;;) {
    Disk disk;
    for (size_t f = 0; f < files.size(); ++f) {
      const FileState& state = files[f].second[at[f]];
      if (state.first) disk[files[f].first] = state.second;
    }
    if (!see(disk)) return false;
    // Counts up like an odometer with the first file fastest: a file that runs out of states goes
    // back to 0 and carries to the next. Files with 2 and 3 states give 6 disks, and a carry past
    // the last file ends the run.
    size_t f = 0;
    while (f < files.size() && ++at[f] == files[f].second.size()) at[f++] = 0;
    if (f == files.size()) return true;
  }
}

}  // namespace platform::testing
