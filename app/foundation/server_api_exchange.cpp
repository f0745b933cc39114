// The awaitable exchange: the broker's polling order, written once.
#include "foundation/connection.h"
#include "foundation/server_api.h"

namespace zw {

namespace {

constexpr const char* kBrokerGoneError = "The request broker stopped";

// Gives the broker's slot back when the awaiting task is stopped before it
// read the outcome, so that a stopped flow never keeps a slot taken.
class SlotTicket {
 public:
  explicit SlotTicket(connection* broker) : broker_(broker) {}
  ~SlotTicket() {
    if (id_ != 0 && connection::myself == broker_) broker_->Abandon(id_);
  }
  SlotTicket(const SlotTicket&) = delete;
  SlotTicket& operator=(const SlotTicket&) = delete;
  void Hold(double id) { id_ = id; }
  void Release() { id_ = 0; }

 private:
  connection* broker_;
  double id_ = 0;
};

}  // namespace

Task<ServerReply> ExchangeThroughBroker(std::string url, std::optional<ServerForm> form) {
  ServerReply reply;
  connection* broker = connection::myself;
  if (!broker) {
    // The broker may wake after the component whose start-up asks first.
    co_await NextFrame();
    broker = connection::myself;
  }
  if (!broker) {
    reply.error = kNoBrokerError;
    co_return reply;
  }
  std::optional<HttpForm> fields;
  if (form) fields = form->fields();

  SlotTicket ticket(broker);
  double id = 0;
  for (;;) {
    id = broker->Post(url, fields);
    ticket.Hold(id);
    co_await NextFrame();
    if (connection::myself != broker) {
      ticket.Release();
      reply.error = kBrokerGoneError;
      co_return reply;
    }
    if (id != 0) break;  // else the table was full: ask again
  }
  while (broker->Wait(id)) {
    co_await NextFrame();
    if (connection::myself != broker) {
      ticket.Release();
      reply.error = kBrokerGoneError;
      co_return reply;
    }
  }
  reply.error = broker->Error(id);
  reply.text = broker->Result(id);
  ticket.Release();
  if (reply.error.empty()) reply.json = nlohmann::json::parse(reply.text, nullptr, false);
  co_return reply;
}

Task<ServerReply> PostForm(std::string url, ServerForm form) {
  return ExchangeThroughBroker(std::move(url), std::move(form));
}

Task<ServerReply> FetchUrl(std::string url) { return ExchangeThroughBroker(std::move(url), std::nullopt); }

}  // namespace zw
