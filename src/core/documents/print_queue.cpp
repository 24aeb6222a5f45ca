/*
 * Keeps print jobs as files and feeds them one by one to a printer from a background thread.
 * enqueue stores a job on disk, then appends it to the deque in memory and wakes run, which copies
 * the front job, sends it without holding the lock, renames its file and pops it. A failed attempt
 * leaves the job at the front, to be repeated after RETRY or sooner when a job or new settings
 * arrive. The mutex guards the deque, the settings, the status and the wake flags; load does
 * without it because the constructor calls it before the thread exists.
 */
#include "core/documents/print_queue.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <spdlog/logger.h>
#include <nlohmann/json.hpp>

namespace pos {
namespace fs = std::filesystem;
namespace {

constexpr const char* JOB_EXT = ".job";
constexpr const char* PRINTED_EXT = ".printed";
constexpr const char* TEMP_EXT = ".tmp";

// Padded to 12 digits so that names sorted as text are sorted by id: 42 becomes 000000000042. The
// size test keeps the unsigned subtraction from wrapping around for a longer id.
std::string file_stem(std::uint64_t id) {
    std::string digits = std::to_string(id);
    return std::string(digits.size() < 12 ? 12 - digits.size() : 0, '0') + digits;
}

// The id in a queue file's name; 0 for anything else.
std::uint64_t id_of(const fs::path& file) {
    const std::string stem = file.stem().string();
    // Real ids start at 1, so 0 is free to mean none. A temporary name such as
    // 000000000042.job.tmp has the stem 000000000042.job, which is not all digits and answers 0.
    if (stem.empty() || !std::all_of(stem.begin(), stem.end(), ::isdigit)) return 0;
    return std::stoull(stem);
}

void write_fully(int fd, const std::string& data, const fs::path& file) {
    std::size_t done = 0;
    while (done < data.size()) {
        // write may take only part of the data, so the loop goes on from `done` until all of it is
        // out.
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error(file.string() + ": " + std::strerror(errno));
        done += static_cast<std::size_t>(n);
    }
}

// A rename is only durable once the folder itself is flushed.
void sync_folder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Writes `data` as `file`, whole or not at all.
void write_atomically(const fs::path& file, const std::string& data) {
    // The temporary file lies in the same folder, so the rename stays within one file system and
    // replaces the target in a single step.
    fs::path temp = file;
    temp += TEMP_EXT;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error(temp.string() + ": " + std::strerror(errno));
    try {
        write_fully(fd, data, temp);
        // Flushed before the rename; otherwise a crash could leave the final name on data that
        // never reached the disk.
        if (::fsync(fd) != 0) throw std::runtime_error(temp.string() + ": " + std::strerror(errno));
    } catch (...) {
        ::close(fd);
        fs::remove(temp);
        throw;
    }
    ::close(fd);
    fs::rename(temp, file);
    sync_folder(file.parent_path());
}

std::string encode(const PrintJob& job) {
    const nlohmann::json header = {{"id", job.id},
                                   {"kind", job.kind},
                                   {"label", job.label},
                                   {"created_ms", job.created_ms},
                                   {"pulse_size", job.pulse.size()},
                                   {"size", job.bytes.size()}};
    // dump escapes line breaks inside kind and label, so the first raw newline ends the header.
    // Pulse and bytes follow unescaped, and the sizes tell them apart when read back.
    return header.dump() + "\n" + job.pulse + job.bytes;
}

// A job file read back; throws when it is not one whole job.
PrintJob decode(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string header;
    if (!std::getline(in, header)) throw std::runtime_error("sin cabecera");
    const auto h = nlohmann::json::parse(header);
    PrintJob job;
    job.id = h.at("id").get<std::uint64_t>();
    job.kind = h.at("kind").get<std::string>();
    job.label = h.at("label").get<std::string>();
    job.created_ms = h.at("created_ms").get<std::int64_t>();
    const std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto pulse_size = h.at("pulse_size").get<std::size_t>();
    // With a pulse of 5 bytes and a body of 300, exactly 305 must remain; a file cut short is
    // refused.
    if (rest.size() != pulse_size + h.at("size").get<std::size_t>())
        throw std::runtime_error("trabajo incompleto");
    job.pulse = rest.substr(0, pulse_size);
    job.bytes = rest.substr(pulse_size);
    return job;
}

std::int64_t epoch_ms(std::chrono::system_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

}  // namespace

PrintQueue::PrintQueue(fs::path folder, PrinterSettings settings,
                       std::shared_ptr<spdlog::logger> logger, TransportFactory factory,
                       SystemNow now)
    : folder_(std::move(folder)),
      logger_(std::move(logger)),
      factory_(std::move(factory)),
      now_(std::move(now)),
      settings_(std::move(settings)) {
    fs::create_directories(folder_);
    load();
    // Started last, so that run finds the old jobs loaded and an exception from the folder work
    // leaves no thread behind.
    thread_ = std::thread([this] { run(); });
}

PrintQueue::~PrintQueue() { stop(); }

void PrintQueue::load() {
    std::vector<PrintJob> found;
    for (const auto& entry : fs::directory_iterator(folder_)) {
        const fs::path& file = entry.path();
        const std::uint64_t id = id_of(file);
        // Printed and unreadable files count too, so a new job does not take the name of one still
        // in the folder. With ids 7 and 9 present the next is 10.
        next_id_ = std::max(next_id_, id + 1);
        if (file.extension() == TEMP_EXT) {
            fs::remove(file);  // a write that never finished: its caller was told
        } else if (file.extension() == JOB_EXT) {
            try {
                found.push_back(decode(file));
            } catch (const std::exception& e) {
                if (logger_)
                    logger_->error("Trabajo de impresión ilegible {}: {}", file.string(), e.what());
            }
        }
    }
    // directory_iterator promises no order; sorting by id restores the one in which the jobs came.
    std::sort(found.begin(), found.end(),
              [](const PrintJob& a, const PrintJob& b) { return a.id < b.id; });
    jobs_.assign(std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    if (logger_ && !jobs_.empty())
        logger_->info("Cola de impresión: {} trabajos pendientes de la sesión anterior",
                      jobs_.size());
}

std::uint64_t PrintQueue::enqueue(std::string kind, std::string label, std::string bytes,
                                  std::string pulse) {
    PrintJob job{
        0, std::move(kind), std::move(label), epoch_ms(now_()), std::move(pulse), std::move(bytes)};
    std::unique_lock lock(mutex_);
    // If the write below throws, the job does not enter the queue and its id is skipped.
    job.id = next_id_++;
    // Written under the lock: ids reach the disk in the order they are given.
    write_atomically(folder_ / (file_stem(job.id) + JOB_EXT), encode(job));
    const std::uint64_t id = job.id;
    jobs_.push_back(std::move(job));
    woken_ = true;
    changed_.notify_all();
    return id;
}

void PrintQueue::configure(const PrinterSettings& settings) {
    std::lock_guard lock(mutex_);
    settings_ = settings;
    // Ready is set without an attempt, so the message about the former printer goes away; the next
    // failure sets a new one.
    status_ = PrinterState::Status::Ready;
    message_.clear();
    woken_ = true;
    changed_.notify_all();
}

PrinterSettings PrintQueue::settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

PrinterState PrintQueue::state() const {
    std::lock_guard lock(mutex_);
    if (!settings_.enabled()) return {PrinterState::Status::Disabled, jobs_.size(), {}};
    return {status_, jobs_.size(), message_};
}

bool PrintQueue::wait_drained(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // A job being sent stays in the deque until the printer has taken it, so it still counts as
    // pending here.
    return changed_.wait_for(lock, timeout, [this] { return jobs_.empty(); });
}

void PrintQueue::stop() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, or run could test the flag just before the change and then sleep
        // through the notification.
        stopping_ = true;
        changed_.notify_all();
    }
    // Joined with the lock released, since run needs it to leave. A second call, such as the
    // destructor's after an explicit stop, finds nothing to join.
    if (thread_.joinable()) thread_.join();
}

void PrintQueue::set_state(PrinterState::Status status, std::string message,
                           const std::string& detail) {
    // Logged when it changes, not on every retry of a printer that is off.
    if (logger_ && (status != status_ || message != message_)) {
        if (status == PrinterState::Status::Ready)
            logger_->info("Impresora disponible de nuevo");
        else
            logger_->warn("Impresora: {} ({})", message, detail);
    }
    status_ = status;
    message_ = std::move(message);
}

void PrintQueue::run() {
    std::unique_lock lock(mutex_);
    auto next_try = std::chrono::steady_clock::now();
    for (;;) {
        changed_.wait_until(lock, next_try, [&] {
            return stopping_ || woken_ ||
                   (!jobs_.empty() && std::chrono::steady_clock::now() >= next_try);
        });
        if (stopping_) return;
        woken_ = false;
        if (jobs_.empty() || !settings_.enabled()) {
            // The hour merely bounds the sleep: enqueue and configure end it through woken_.
            next_try = std::chrono::steady_clock::now() + std::chrono::hours(1);
            continue;
        }
        // Copies, because the lock is released while sending, so that enqueue, configure and state
        // do not wait for a slow printer.
        const PrintJob job = jobs_.front();
        const PrinterSettings settings = settings_;
        lock.unlock();
        // The limit is included: a job made at 1000000 ms still carries its pulse at 1030000 and
        // no longer at 1030001.
        const bool fresh = epoch_ms(now_()) - job.created_ms <= PULSE_FRESH.count();
        if (!job.pulse.empty() && !fresh && logger_)
            logger_->warn("Gaveta no abierta: el ticket {} se imprime tarde", job.label);
        TransportAnswer answer;
        if (auto transport = factory_(settings)) {
            answer =
                transport->send(fresh ? job.pulse + job.bytes : job.bytes, settings.status_polling);
        }
        if (answer.printed()) mark_printed(job);
        lock.lock();
        if (answer.printed()) {
            if (!jobs_.empty() && jobs_.front().id == job.id) jobs_.pop_front();
            set_state(PrinterState::Status::Ready, {}, {});
            next_try = std::chrono::steady_clock::now();
            changed_.notify_all();
        } else {
            set_state(answer.status == TransportAnswer::Status::PaperOut
                          ? PrinterState::Status::PaperOut
                          : PrinterState::Status::Offline,
                      answer.message, answer.detail);
            // The job stays at the front and later ones wait behind it, which keeps the order.
            next_try = std::chrono::steady_clock::now() + RETRY;
        }
    }
}

void PrintQueue::mark_printed(const PrintJob& job) {
    const fs::path from = folder_ / (file_stem(job.id) + JOB_EXT);
    const fs::path to = folder_ / (file_stem(job.id) + PRINTED_EXT);
    std::error_code ec;
    // The error_code form, because an exception leaving the thread function would end the program.
    fs::rename(from, to, ec);
    if (ec) {
        if (logger_)
            logger_->error("No se pudo marcar como impreso {}: {}", from.string(), ec.message());
        return;
    }
    sync_folder(folder_);
    if (logger_) logger_->info("Impreso: {} {}", job.kind, job.label);
    prune_printed();
}

// The last jobs printed stay for whoever looks into a complaint; older go.
void PrintQueue::prune_printed() {
    std::vector<fs::path> printed;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder_, ec))
        if (entry.path().extension() == PRINTED_EXT) printed.push_back(entry.path());
    if (printed.size() <= PRINTED_KEPT) return;
    std::sort(printed.begin(), printed.end());
    // With 203 files, i + 200 < 203 holds for 0, 1 and 2: the three lowest ids, thanks to the
    // padded names.
    for (std::size_t i = 0; i + PRINTED_KEPT < printed.size(); ++i) fs::remove(printed[i], ec);
}

}  // namespace pos
