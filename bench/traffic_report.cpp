// `ktr_perf traffic`: the HART traffic of a full upload and a full download of the default
// configuration (the simulated transmitter's factory state), next to the least traffic the
// component's hooks and lists allow.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "bench/refresh.h"
#include "bench/traffic.h"
#include "device/ktr520.h"
#include "engine/codec.h"
#include "link/in_process.h"

#if __has_include("engine/transfer.h")
#include "engine/transfer.h"
#define KTR_HAVE_TRANSFER 1
#else
#define KTR_HAVE_TRANSFER 0
#endif

namespace ktrbench {

namespace {

class DataSetValues : public engine::ValueAccess {
 public:
  explicit DataSetValues(engine::Engine& e) : e_(e) {}
  host::Variant Get(const std::string& name) override { return e_.GetValue(name); }
  void Set(const std::string& name, const host::Variant& value) override {
    e_.SetValue(name, value);
  }

 private:
  engine::Engine& e_;
};

// A simulated transmitter reached through a counting link.
struct Line {
  std::shared_ptr<device::Ktr520> device = std::make_shared<device::Ktr520>();
  std::shared_ptr<CountingLink> counter;
  std::shared_ptr<engine::HartDeviceLink> link;
  Line(engine::Engine& e) {
    counter = std::make_shared<CountingLink>(std::make_shared<hartlink::InProcessLink>(device));
    link = std::make_shared<engine::HartDeviceLink>(e, counter);
  }
};

std::vector<std::string> ListOf(engine::Engine& e, const std::string& menu) {
  std::vector<std::string> out;
  auto m = e.DescribeMenu(menu);
  if (m->items) {
    for (const auto& item : m->items->items) out.push_back(item->ref ? item->ref->Name() : "");
  }
  return out;
}

std::set<int> ElementIndices(engine::Engine& e) {
  std::set<int> out;
  for (const auto& item : ItemsOf(e, host::kArrayKind)) {
    auto a = e.DescribeArray(item.name);
    if (a->elements) {
      for (const auto& el : a->elements->items) out.insert(el->index);
    }
  }
  return out;
}

std::set<std::string> Carried(const engine::DataItemListObj* list, const std::string& index) {
  std::set<std::string> out;
  if (!list) return out;
  for (const auto& d : list->items) {
    // An item marked as information only (the unit sent along with a value) is not written.
    if (d->infoFlag) continue;
    auto n = d->RefName();
    if (n.empty() || n == index || n == "response_code" || n == "device_status") continue;
    out.insert(n);
  }
  return out;
}

// Every transaction an engine can send in one direction (0 read, 1 write), each measured on
// `line`.
std::vector<Candidate> Candidates(engine::Engine& e, int operation, Line& line) {
  std::vector<Candidate> out;
  const auto indices = ElementIndices(e);
  DataSetValues values(e);
  for (const auto& name : e.CommandList()) {
    auto c = e.DescribeCommand(name);
    if (c->operation.value_or(-1) != operation || c->transactions->items.empty()) continue;
    const auto& t = *c->transactions->items.front();
    std::string index;
    if (t.request) {
      for (const auto& d : t.request->items) {
        if (d->indexFlag) index = d->RefName();
      }
    }
    std::vector<int> choices = {0};
    if (!index.empty()) choices.assign(indices.begin(), indices.end());
    const host::Variant before = e.GetValue(index);
    for (int i : choices) {
      Candidate k;
      k.command = name;
      k.number = c->number.value_or(-1);
      k.indexVariable = index;
      k.index = i;
      if (!index.empty()) {
        e.SetValue(index, host::Variant(static_cast<std::int32_t>(i)));
        c = e.DescribeCommand(name);
      }
      const auto& tr = *c->transactions->items.front();
      k.carries = Carried(operation == 0 ? tr.reply.get() : tr.request.get(), index);
      if (k.carries.empty()) continue;
      line.counter->traffic.exchanges.clear();
      const int status = line.link->Transact(*c, values);
      if (!line.counter->traffic.exchanges.empty()) {
        k.exchange = line.counter->traffic.exchanges.back();
        k.measured = status == 0;
        // A write the transmitter refused here: its reply would echo the request with the
        // two status bytes.
        if (!k.measured && operation == 1) k.exchange.reply = k.exchange.request + 2;
      }
      out.push_back(std::move(k));
    }
    if (!index.empty()) e.SetValue(index, before);
  }
  e.Diagnostics().clear();
  return out;
}

struct HookRun {
  Traffic traffic;
  engine::RunRecord record;
};

HookRun RunHook(engine::Engine& e, Line& line, const std::string& method) {
  line.counter->traffic.exchanges.clear();
  HookRun out;
  out.record = e.RunMethod(method);
  out.traffic = line.counter->traffic;
  return out;
}

// Variables a method run has read from the transmitter and kept: carried by the reply of a
// command it sent, and saved by it.
std::set<std::string> KeptByHook(const engine::RunRecord& run,
                                 const std::vector<Candidate>& reads) {
  std::set<std::string> saved;
  for (const auto& [name, value] : run.saved) saved.insert(name);
  std::set<std::string> out;
  for (int number : run.commands) {
    for (const auto& c : reads) {
      if (c.number != number || !c.indexVariable.empty()) continue;
      for (const auto& v : c.carries) {
        if (saved.count(v)) out.insert(v);
      }
    }
  }
  return out;
}

void Print(const char* what, const Traffic& t) {
  std::printf("   %-44s %4zu transactions %6zu bytes %7.2f s\n", what, t.Transactions(),
              t.WireBytes(), t.LineSeconds());
}

std::string Names(const std::vector<const Candidate*>& chosen) {
  std::string s;
  for (const auto* c : chosen) {
    if (!s.empty()) s += " ";
    s += std::to_string(c->number);
    if (!c->indexVariable.empty()) {
      s += '[';
      s += std::to_string(c->index);
      s += ']';
    }
  }
  return s;
}

// Command numbers in order, runs of one number shortened: "0 15 144x46 231".
std::string Sequence(const std::vector<int>& commands) {
  std::string out;
  for (std::size_t i = 0; i < commands.size();) {
    std::size_t j = i;
    while (j < commands.size() && commands[j] == commands[i]) ++j;
    if (!out.empty()) out += ' ';
    out += std::to_string(commands[i]);
    if (j - i > 1) {
      out += 'x';
      out += std::to_string(j - i);
    }
    i = j;
  }
  return out;
}

// A transaction as "144[18]" for the parameter commands, as its number otherwise.
std::string Key(const Exchange& x) {
  std::string out = std::to_string(x.command);
  if (x.command == 144 || x.command == 145) {
    out += '[';
    out += std::to_string(x.selector);
    out += ']';
  }
  return out;
}

// The transactions of `a` that `b` does without, counted as multisets, in the order of `a`.
std::string Beyond(const Traffic& a, const Traffic& b) {
  std::map<std::string, int> left;
  for (const auto& x : b.exchanges) ++left[Key(x)];
  std::string out;
  for (const auto& x : a.exchanges) {
    if (left[Key(x)]-- > 0) continue;
    if (!out.empty()) out += ' ';
    out += Key(x);
  }
  return out.empty() ? "none" : out;
}

// The commands of a traffic record, in order.
std::vector<int> Commands(const Traffic& t) {
  std::vector<int> out;
  for (const auto& x : t.exchanges) out.push_back(x.command);
  return out;
}

bool StartsWith(const std::vector<int>& all, const std::vector<int>& head) {
  return all.size() >= head.size() && std::equal(head.begin(), head.end(), all.begin());
}
bool EndsWith(const std::vector<int>& all, const std::vector<int>& tail) {
  return all.size() >= tail.size() && std::equal(tail.rbegin(), tail.rend(), all.rbegin());
}

}  // namespace

int TrafficReport() {
  std::printf(
      "\n== 3. HART traffic of the bulk transfers (default configuration, %zu preambles, "
      "%g bits a byte, %g bit/s)\n",
      kPreambles, kBitsPerByte, kBitsPerSecond);
  // The engine's own transfers against the factory transmitter, counted on the line.
  std::map<std::string, Traffic> measured;
  std::map<std::string, std::string> failures;
  auto e = LoadEngine();
#if KTR_HAVE_TRANSFER
  {
    auto measuredEngine = LoadEngine();
    Line line(*measuredEngine);
    engine::Transfer transfer(*measuredEngine, line.counter);
    line.counter->traffic.exchanges.clear();
    auto up = transfer.Upload();
    measured["upload"] = line.counter->traffic;
    if (!up.ok) failures["upload"] = up.error + up.abortMessage;
    // The data set of the bound is the one the upload produced.
    for (const auto& [name, value] : measuredEngine->Values()) e->SetValue(name, value);
    // The user gives the key code that releases the factory transmitter.
    measuredEngine->SetValue("__QZVsingleStorage_KeyCode_Edit_offline",
                             host::Variant(static_cast<std::int32_t>(device::kUnlockCode)));
    line.counter->traffic.exchanges.clear();
    auto down = transfer.Download();
    measured["download"] = line.counter->traffic;
    if (!down.ok) failures["download"] = down.error + down.abortMessage;
  }
#endif

  // Every transaction either direction can use, measured on transmitters of their own.
  Line factory(*e);
  e->SetDevice(factory.link);
  e->SetValue("__QZV__OnlineMode", host::Variant(std::int32_t{1}));
  // Without an engine transfer the default configuration is what the factory transmitter
  // answers: every read transaction once, which also measures each.
  auto reads = Candidates(*e, 0, factory);
  reads = Candidates(*e, 0, factory);  // again, now that the index-selected units are known
  Line scratch(*e);
  scratch.device->SetNumber("KeyCode_Edit", device::kUnlockCode);
  scratch.device->SetNumber("write_protect", 0);
  auto writes = Candidates(*e, 1, scratch);

  struct Direction {
    const char* label;
    const char* list;
    const char* init;
    const char* post;
    const std::vector<Candidate>* candidates;
  };
  for (const Direction& d :
       {Direction{"upload", "upload_variables", "__QZV__init_upload", "__QZV__post_upload", &reads},
        Direction{"download", "download_variables", "__QZV__init_download", "__QZV__post_download",
                  &writes}}) {
    // The hooks on a factory transmitter of their own, already identified (as after the
    // engine's first exchange with it).
    Line hooks(*e);
    e->SetDevice(hooks.link);
    {
      DataSetValues values(*e);
      hooks.link->Transact(*e->DescribeCommand("read_unique_identifier"), values);
    }
    // In the order the hooks require: the list is what it is once the first hook has run.
    e->SetValue("__QZV__abort_process", host::Variant(std::int32_t{0}));
    if (d.candidates == &writes) {
      e->SetValue("__QZVsingleStorage_KeyCode_Edit_offline",
                  host::Variant(static_cast<std::int32_t>(device::kUnlockCode)));
    }
    const HookRun init = RunHook(*e, hooks, d.init);
    const auto list = ListOf(*e, d.list);
    const bool upload = d.candidates == &reads;
    auto kept = upload ? KeptByHook(init.record, reads) : std::set<std::string>{};
    // The post-read actions of the variables read run as their variables come in the list;
    // what they send is theirs, and what they read and keep is not read again after them.
    Traffic actions;
    std::vector<std::string> wanted;
    for (const auto& v : list) {
      if (!kept.count(v)) wanted.push_back(v);
      if (!upload) continue;
      const auto description = e->DescribeVariable(v);
      if (!description->postRead || description->postRead->empty()) continue;
      hooks.counter->traffic.exchanges.clear();
      const engine::RunRecord run = e->AfterRead(v);
      actions.Add(hooks.counter->traffic);
      for (const auto& k : KeptByHook(run, reads)) kept.insert(k);
    }
    const Cover cover = MinimumCover(wanted, *d.candidates);
    const double abort = e->GetValue("__QZV__abort_process").AsDouble();
    const HookRun post = RunHook(*e, hooks, d.post);
    Traffic bound = init.traffic;
    bound.Add(actions);
    bound.Add(cover.traffic);
    bound.Add(post.traffic);
    std::printf(
        "   %s: %zu listed variables, %zu read and kept by the hooks and actions, %zu "
        "carried by no %s\n",
        d.label, list.size(), kept.size(), cover.uncarried.size(), upload ? "reply" : "request");
    Print((std::string(d.init) + " (hook)").c_str(), init.traffic);
    if (upload) Print("post-read actions of the listed variables", actions);
    Print("the list, fewest transactions", cover.traffic);
    Print((std::string(d.post) + " (hook)").c_str(), post.traffic);
    Print("lower bound", bound);
    auto m = measured.find(d.label);
    if (m == measured.end()) {
      std::printf(
          "   the engine's %s: not measured (this build has no engine transfer): "
          "goal NOT MET (not measured)\n",
          d.label);
    } else {
      const Traffic& t = m->second;
      Print((std::string("the engine's ") + d.label).c_str(), t);
      const auto sent = Commands(t);
      std::printf("     the engine sent: %s\n", Sequence(sent).c_str());
      const bool ordered =
          StartsWith(sent, Commands(init.traffic)) && EndsWith(sent, Commands(post.traffic));
      const bool reached = t.Transactions() <= bound.Transactions();
      std::printf("     hooks first and last: %s; goal (reach the lower bound): %s",
                  ordered ? "yes" : "no", reached && ordered ? "met" : "NOT MET");
      if (!reached) {
        std::printf(" (%+ld transactions, %+ld bytes, %+.2f s against it)",
                    static_cast<long>(t.Transactions()) - static_cast<long>(bound.Transactions()),
                    static_cast<long>(t.WireBytes()) - static_cast<long>(bound.WireBytes()),
                    t.LineSeconds() - bound.LineSeconds());
      }
      std::printf("\n");
      if (!reached || t.WireBytes() != bound.WireBytes()) {
        std::printf("     sent beyond the bound: %s\n     in the bound, not sent: %s\n",
                    Beyond(t, bound).c_str(), Beyond(bound, t).c_str());
      }
      if (auto f = failures.find(d.label); f != failures.end()) {
        std::printf("     the engine's %s stopped: %s\n", d.label, f->second.c_str());
      }
    }
    if (abort != 0)
      std::printf("     the first hook stopped the transfer (process code %g)\n", abort);
    std::printf("     list by: %s\n", Names(cover.chosen).c_str());
    if (!cover.uncarried.empty()) {
      std::string s;
      for (const auto& v : cover.uncarried) {
        s += ' ';
        s += v;
      }
      std::printf("     carried by no command:%s\n", s.c_str());
    }
  }
  return 0;
}

}  // namespace ktrbench
