// Bulk transfers between the engine's data set and a device: upload (read the device's
// configuration) and download (write the data set into the device), framed by the component's
// hooks, driven by its `upload_variables` and `download_variables` lists, with the abort codes
// of `__QZV__abort_process` and the post-read actions of the variables read. Also runs single
// methods against the device.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/codec.h"
#include "engine/edit_check.h"
#include "engine/engine.h"
#include "link/frame_link.h"

namespace engine {

struct TransferProgress {
  std::string phase;  // "upload" or "download"
  std::size_t done = 0;
  std::size_t total = 0;
  std::string variable;  // the variable just transferred
};
using ProgressFunction = std::function<void(const TransferProgress&)>;

// The error of a step the transfer did not send because a stop was requested.
inline constexpr const char* kStoppedOnRequest = "stopped on request";
// The error of a method run whose message the user answered with Abort.
inline constexpr const char* kCancelledByUser = "aborted by the user";

struct TransferSummary {
  bool ok = false;
  // A stop was requested and the transfer ended before its end.
  bool interrupted = false;
  // Why the transfer stopped: a hook's process code and its message, or a failed command.
  int abortCode = 0;
  std::string abortMessage;
  std::string error;
  // The transmitter was put back as it was after a download that stopped (lock, flag).
  bool restored = false;
  std::size_t variables = 0;            // listed variables transferred
  std::vector<std::string> notCarried;  // listed variables no command of the device carries
  std::vector<std::string> pending;     // listed variables not reached: the transfer stopped
  std::size_t commands = 0;             // commands sent, the hooks' included
  std::size_t bytesSent = 0;            // HART frame bytes
  std::size_t bytesReceived = 0;
  std::chrono::milliseconds time{0};
  std::vector<std::string> messages;  // shown by hooks and actions
};

// Which command carries a variable, and the parameter index that selects it.
struct Carrier {
  std::string command;
  std::string indexVariable;  // empty: the command carries the variable without an index
  std::int32_t index = 0;
};

// A variable a download writes, and the command that carries it.
struct PlannedWrite {
  std::string variable;
  Carrier carrier;
  int number = -1;  // the command's number
};
struct DownloadPlan {
  std::vector<PlannedWrite> writes;     // in list order
  std::vector<std::string> notCarried;  // listed variables no command writes
};

// A method run online. After a failed step each variable the method saved is read from the
// device, so the data set holds what the device holds.
struct OnlineRun {
  RunRecord run;
  std::string error;                  // the first failed command: which, and why
  std::vector<std::string> reread;    // saved variables read back from the device
  std::vector<std::string> restored;  // saved variables no command reads: their old value
  std::string rereadError;            // a read-back that failed
};

// What a read of chosen variables did.
struct VariablesRead {
  std::vector<std::string> read;    // the variables asked for that a reply carried
  std::vector<std::string> unread;  // asked for, but no command of the device reads them
  std::size_t commands = 0;         // commands sent
  std::string error;                // the command that failed and why; empty when none did
};

class Transfer {
 public:
  // Connects the engine to the device behind `frames`; the engine's device is this link for
  // the life of the object.
  Transfer(Engine& engine, std::shared_ptr<hartlink::FrameLink> frames,
           HartLinkOptions options = {});
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Online (`__QZV__OnlineMode` = 1) for the duration; the mode the data set held is restored
  // afterwards. A transfer that stops leaves `ok` false with the reason filled in.
  TransferSummary Upload(const ProgressFunction& progress = {});
  TransferSummary Download(const ProgressFunction& progress = {});
  // The variables Download would write and their commands, from the data set as it is now
  // (the hooks' own commands, such as the unlock, not included). Nothing is sent.
  DownloadPlan PlanDownload();

  // An online edit: the value is checked against the variable's online description, written
  // to the device with its command, the variable's post-edit actions run, and the variable
  // and those its refresh relations name are read back. Raises EditRejected when the value
  // does not fit or the device refuses it (the data set then keeps its old value). `error`
  // is set when a read-back failed.
  EditOutcome Edit(const std::string& name, const nlohmann::ordered_json& value,
                   std::string* error = nullptr);

  // Runs one method online. While it runs, each message it shows is put to `answer` (true:
  // go on; false: the step fails and the method takes its abort path, the variables it
  // saved are then read back as after a failed command, with `error` telling so).
  OnlineRun RunOnline(const std::string& method,
                      const std::function<bool(const std::string&)>& answer = {});

  // Reads the variables from the device with few commands: at each step the read command
  // that carries the most of those still open (as an upload picks them), each sent once. No
  // post-read action runs: the device's values as they are, for a live view.
  VariablesRead ReadVariables(const std::vector<std::string>& names);

  // Asked between commands: once it answers true nothing more is sent but the closing steps
  // (a download's closing hook, reading back after a failed method), bounded in time. The
  // step not sent fails with kStoppedOnRequest.
  void SetStopRequest(std::function<bool()> requested);
  bool StopRequested() const;

  // The command that reads (or writes) a variable, found from the component's command
  // descriptions: parameter commands first (a read or write command with an index item, at
  // the index of the variable's element in an array), then the other commands of that
  // direction, in command-list order.
  std::optional<Carrier> ReadCarrier(const std::string& variable);
  std::optional<Carrier> WriteCarrier(const std::string& variable);

  HartDeviceLink& link();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Fills the engine's data set with the factory configuration of the transmitter: an upload
// through `factory`, a link to a transmitter in its factory state (hartdd passes the simulated
// KTR520 in process), left offline (`__QZV__OnlineMode` = 0). The summary says whether the
// upload went through.
TransferSummary LoadFactoryConfiguration(Engine& engine,
                                         std::shared_ptr<hartlink::FrameLink> factory);

// The message of a process code, from the enumeration of `__QZV__abort_process` (English).
std::string AbortMessage(Engine& engine, int code);

}  // namespace engine
