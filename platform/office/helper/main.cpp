// tessaro-office: owns one private headless office and drives it over UNO for
// the program, which talks to it through stdin and stdout and links no office
// library itself.
//
// One request per line, one reply per line. Fields are separated by TAB; inside
// a field "\" TAB LF CR are written as \\ \t \n \r. A reply is "ok" with its
// fields, or "error" and a message.
//   start                            ok PID PROFILE  (starts the office when needed, within 180 s)
//   status                           ok PID PROFILE  (0 and empty without an office)
//   open URL FLAGS MACROMODE         ok DOC          (FLAGS: 1 hidden, 2 as template, 4 read-only)
//   sheets DOC                       ok COUNT
//   pagestyle DOC SHEET              ok NAME
//   setpagestyle DOC SHEET NAME      ok
//   pagescale DOC STYLE              ok PERCENT
//   setpagescale DOC STYLE PERCENT   ok              (printed at the percentage, no longer fitted to pages)
//   store DOC URL FILTER [OPTIONS]   ok              (a copy: storeToURL, overwriting)
//   storeas DOC URL FILTER [OPTIONS] ok              (storeAsURL, overwriting)
//   close DOC                        ok              (the document only)
//   stop                             ok              (the office stops; a later request starts a new one)
//   quit                             ok              (then the office stops and the helper ends)
// The end of input (the program ended or crashed) stops the office too.
//
// The office is started on the first request that needs it: soffice.bin itself
// (so the PID held is the office's), on a new profile in the system's temporary
// folder, accepting on a pipe of its own name. A new profile makes the office exit
// with 81 once; it is then started again. It is ready when a UNO connection
// succeeds. It is stopped by the desktop's terminate, then SIGTERM, then SIGKILL to
// its own PID, and its profile is removed. A request that takes longer than the
// time limit (--timeout SECONDS, 120 by default) or finds the bridge broken stops
// the office the same way.
//
// SIGTERM, SIGINT or SIGHUP (the program ending while a request runs) ends the
// office at once (SIGTERM, then SIGKILL to its own PID), removes its profile and
// ends the helper, whatever the request was doing.

#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/exc_hlp.hxx>
#include <rtl/ustring.hxx>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <iostream>
#include <map>
#include <mutex>
#include <pthread.h>
#include <random>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace css = com::sun::star;
using rtl::OString;
using rtl::OUString;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

using Clock = std::chrono::steady_clock;
constexpr long kStartSeconds = 180;

// What the signal thread needs to end the office: its PID and profile folder,
// published by the Office below.
std::atomic<pid_t> runningOffice{0};
std::mutex profileMutex;
std::string runningProfile;

void publishProfile(const std::string& profile)
{
    std::lock_guard<std::mutex> l(profileMutex);
    runningProfile = profile;
}

void removeTree(const std::string& path)
{
    if (path.empty())
        return;
    ::nftw(
        path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p) == 0 ? 0 : 0; }, 16,
        FTW_DEPTH | FTW_PHYS);
}

// Waits for the child to end (reaped here or by the main thread), at most limit.
bool childGone(pid_t pid, std::chrono::milliseconds limit)
{
    const auto until = Clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno == ECHILD))
            return true;
        if (Clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The three signals are blocked in every thread and taken by this one: the office
// goes down at once, its profile is removed and the helper ends.
void takeSignals()
{
    static sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&set, s);
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([] {
        int signo = 0;
        while (::sigwait(&set, &signo) != 0) {
        }
        if (const pid_t pid = runningOffice.load(); pid > 0) {
            ::kill(pid, SIGTERM);
            if (!childGone(pid, std::chrono::seconds(5))) {
                ::kill(pid, SIGKILL);
                childGone(pid, std::chrono::seconds(5));
            }
        }
        {
            std::lock_guard<std::mutex> l(profileMutex);
            removeTree(runningProfile);
        }
        ::_exit(0);
    }).detach();
}

// ---- Text ---------------------------------------------------------------------

OUString U(const std::string& s)
{
    return OStringToOUString(OString(s.c_str(), sal_Int32(s.size())), RTL_TEXTENCODING_UTF8);
}

std::string S(const OUString& s)
{
    const OString o = OUStringToOString(s, RTL_TEXTENCODING_UTF8);
    return std::string(o.getStr(), size_t(o.getLength()));
}

std::string escape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

std::vector<std::string> splitRequest(const std::string& line)
{
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            const char n = line[++i];
            fields.back() += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else if (c != '\r') {
            fields.back() += c;
        }
    }
    return fields;
}

struct Failure {
    std::string message;
    bool lost = false; // the office went away during the request (not for lack of time)
};

void reply(const std::vector<std::string>& fields)
{
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i)
            line += '\t';
        line += escape(fields[i]);
    }
    std::cout << line << '\n' << std::flush;
}

// ---- The watchdog: ends the office when a request runs past its time ------------

class Watchdog {
public:
    Watchdog() : thread_([this] { run(); }) {}
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> l(m_);
            quit_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    // Watches the office process pid until disarm(); kills it when the time runs out.
    void arm(pid_t pid, std::chrono::seconds limit)
    {
        std::lock_guard<std::mutex> l(m_);
        pid_ = pid;
        deadline_ = Clock::now() + limit;
        armed_ = true;
        fired_ = false;
        cv_.notify_all();
    }
    // True when the time ran out while armed.
    bool disarm()
    {
        std::lock_guard<std::mutex> l(m_);
        armed_ = false;
        cv_.notify_all();
        return fired_;
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> l(m_);
        while (!quit_) {
            if (!armed_) {
                cv_.wait(l);
                continue;
            }
            if (cv_.wait_until(l, deadline_) != std::cv_status::timeout || !armed_ || quit_)
                continue;
            if (Clock::now() < deadline_)
                continue;
            // The pid is an unreaped child of this process while armed: it cannot be
            // another program's.
            fired_ = true;
            if (pid_ > 0)
                ::kill(pid_, SIGTERM);
            cv_.wait_for(l, std::chrono::seconds(5), [this] { return !armed_ || quit_; });
            if (armed_ && pid_ > 0)
                ::kill(pid_, SIGKILL);
            cv_.wait(l, [this] { return !armed_ || quit_; });
        }
    }

    std::mutex m_;
    std::condition_variable cv_;
    pid_t pid_ = 0;
    Clock::time_point deadline_;
    bool armed_ = false, fired_ = false, quit_ = false;
    std::thread thread_;
};

// ---- The office ---------------------------------------------------------------

class Office {
public:
    Office(std::string programDir, std::chrono::seconds limit) : dir_(std::move(programDir)), limit_(limit) {}
    ~Office()
    {
        stop(true);
        // The local UNO environment's objects hold one another (its service
        // manager and its context): only disposing of the context frees them.
        if (Reference<css::lang::XComponent> c{local_, UNO_QUERY}; c.is()) {
            local_.clear();
            try {
                c->dispose();
            } catch (...) {
            }
        }
    }

    pid_t pid() const { return pid_; }
    const std::string& profile() const { return profile_; }

    // Starts the office when none is running (or the one running has died).
    void ensure()
    {
        reapIfGone();
        if (pid_ > 0 && desktop_.is())
            return;
        if (pid_ > 0)
            stop(false);
        start();
    }

    // Runs one request against the office, with the time limit and the check of
    // the bridge; a request that breaks either stops the office.
    template <class F>
    auto run(F&& f) -> decltype(f())
    {
        watchdog_.arm(pid_, limit_);
        try {
            if constexpr (std::is_void_v<decltype(f())>) {
                f();
                endRequest(false);
            } else {
                auto r = f();
                endRequest(false);
                return r;
            }
        } catch (const Failure&) {
            endRequest(false);
            throw;
        } catch (const css::lang::DisposedException& e) {
            if (endRequest(true))
                throw Failure{"Офисный пакет не ответил вовремя"};
            throw Failure{"Связь с офисным пакетом потеряна: " + S(e.Message), true};
        } catch (const css::uno::Exception& e) {
            if (endRequest(false))
                throw Failure{"Офисный пакет не ответил вовремя"};
            const std::string text = S(e.Message);
            const std::string type = S(cppu::getCaughtException().getValueTypeName());
            throw Failure{"Ошибка офисного пакета: " + (text.empty() ? type : type + ": " + text)};
        }
    }

    Reference<css::lang::XComponent> open(const std::string& url, int flags, int macroMode)
    {
        std::vector<css::beans::PropertyValue> args;
        auto arg = [&](const char* name, const css::uno::Any& value) {
            css::beans::PropertyValue p;
            p.Name = OUString::createFromAscii(name);
            p.Value = value;
            args.push_back(p);
        };
        if (flags & 1)
            arg("Hidden", css::uno::Any(true));
        if (flags & 2)
            arg("AsTemplate", css::uno::Any(true));
        if (flags & 4)
            arg("ReadOnly", css::uno::Any(true));
        arg("MacroExecutionMode", css::uno::Any(sal_Int16(macroMode)));
        Reference<css::frame::XComponentLoader> loader(desktop_, UNO_QUERY_THROW);
        Reference<css::lang::XComponent> doc = loader->loadComponentFromURL(
            U(url), "_blank", 0, Sequence<css::beans::PropertyValue>(args.data(), sal_Int32(args.size())));
        if (!doc.is())
            throw Failure{"Офисный пакет не открыл документ " + url};
        return doc;
    }

    // Stops the office: the desktop's terminate when polite, then SIGTERM, then
    // SIGKILL to its own PID; the profile is removed.
    void stop(bool polite)
    {
        if (pid_ > 0 && polite && desktop_.is()) {
            watchdog_.arm(pid_, std::chrono::seconds(15));
            try {
                desktop_->terminate();
            } catch (...) {
            }
            watchdog_.disarm();
        }
        desktop_.clear();
        context_.clear();
        if (pid_ > 0) {
            if (!waitGone(std::chrono::seconds(polite ? 10 : 0))) {
                ::kill(pid_, SIGTERM);
                if (!waitGone(std::chrono::seconds(5))) {
                    ::kill(pid_, SIGKILL);
                    waitGone(std::chrono::hours(1));
                }
            }
            pid_ = 0;
            runningOffice = 0;
        }
        removeProfile();
    }

    // Called after every request; true when the watchdog fired.
    bool endRequest(bool broken)
    {
        const bool fired = watchdog_.disarm();
        reapIfGone();
        if (fired || broken || pid_ <= 0)
            stop(false);
        return fired;
    }

    std::map<long, Reference<css::lang::XComponent>> documents;

private:
    void start()
    {
        bootstrapLocal();
        char tmpl[4096];
        const char* tmp = std::getenv("TMPDIR");
        std::snprintf(tmpl, sizeof tmpl, "%s/tessaro-office-XXXXXX", tmp && *tmp ? tmp : "/tmp");
        if (!::mkdtemp(tmpl))
            throw Failure{std::string("Не удалось создать папку профиля офисного пакета: ") + std::strerror(errno)};
        profile_ = tmpl;
        publishProfile(profile_);
        std::random_device rd;
        pipe_ = "tessaro_office_" + std::to_string(::getpid()) + "_" + std::to_string(rd());
        const std::string bin = dir_ + "/soffice.bin";
        const std::vector<std::string> args = {bin,
                                               "--headless",
                                               "--invisible",
                                               "--nologo",
                                               "--norestore",
                                               "--nodefault",
                                               "--nolockcheck",
                                               "-env:UserInstallation=" + fileUrl(profile_),
                                               "--accept=pipe,name=" + pipe_ + ";urp;StarOffice.ComponentContext"};
        // Starting is slow on a busy machine (a minute and more): its own, longer limit.
        const auto deadline = Clock::now() + std::chrono::seconds(std::max<long>(kStartSeconds, long(limit_.count())));
        Reference<css::bridge::XUnoUrlResolver> resolver = css::bridge::UnoUrlResolver::create(local_);
        const OUString connect = U("uno:pipe,name=" + pipe_ + ";urp;StarOffice.ComponentContext");
        int restarts = 0;
        spawn(bin, args);
        for (;;) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                runningOffice = 0;
                // A new profile: the office sets it up and asks to be started again.
                if (WIFEXITED(status) && WEXITSTATUS(status) == 81 && restarts++ < 3) {
                    spawn(bin, args);
                    continue;
                }
                removeProfile();
                throw Failure{"Офисный пакет завершился при запуске (код " + std::to_string(status) + ")"};
            }
            try {
                Reference<css::uno::XInterface> remote = resolver->resolve(connect);
                context_.set(remote, UNO_QUERY_THROW);
                desktop_ = css::frame::Desktop::create(context_);
                return;
            } catch (const css::connection::NoConnectException&) {
            } catch (const css::uno::Exception& e) {
                context_.clear();
                desktop_.clear();
            }
            if (Clock::now() > deadline) {
                stop(false);
                throw Failure{"Офисный пакет не запустился вовремя"};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    void spawn(const std::string& bin, const std::vector<std::string>& args)
    {
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid < 0)
            throw Failure{std::string("Не удалось запустить офисный пакет: ") + std::strerror(errno)};
        if (pid == 0) {
            // Goes down with the helper, whatever ends it; never writes into the
            // helper's reply channel. The signals the helper takes in its own
            // thread are the office's again.
            sigset_t all;
            sigfillset(&all);
            ::pthread_sigmask(SIG_UNBLOCK, &all, nullptr);
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit(127);
            const int devnull = ::open("/dev/null", O_RDWR);
            ::dup2(devnull, 0);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        pid_ = pid;
        runningOffice = pid;
    }

    void bootstrapLocal()
    {
        if (local_.is())
            return;
        // Without it the UNO client does not find its types and crashes.
        const std::string rc = "vnd.sun.star.pathname:" + dir_ + "/fundamentalrc";
        ::setenv("URE_BOOTSTRAP", rc.c_str(), 1);
        try {
            local_ = cppu::defaultBootstrap_InitialComponentContext();
        } catch (const css::uno::Exception& e) {
            throw Failure{"Не удалось запустить среду UNO офисного пакета: " + S(e.Message)};
        }
    }

    // A file URL of an absolute path, every byte outside the plain set escaped.
    static std::string fileUrl(const std::string& path)
    {
        static const char* hex = "0123456789ABCDEF";
        std::string out = "file://";
        for (unsigned char c : path) {
            if (std::isalnum(c) || std::strchr("/-_.~", c))
                out += char(c);
            else
                out += {'%', hex[c >> 4], hex[c & 15]};
        }
        return out;
    }

    void reapIfGone()
    {
        int status = 0;
        if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = 0;
            runningOffice = 0;
            documents.clear();
            desktop_.clear();
            context_.clear();
            removeProfile();
        }
    }

    bool waitGone(std::chrono::milliseconds limit)
    {
        const auto until = Clock::now() + limit;
        for (;;) {
            int status = 0;
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_ || (r < 0 && errno == ECHILD))
                return true;
            if (Clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    void removeProfile()
    {
        if (profile_.empty())
            return;
        std::lock_guard<std::mutex> l(profileMutex);
        removeTree(profile_);
        profile_.clear();
        runningProfile.clear();
    }

    std::string dir_;
    std::chrono::seconds limit_;
    Watchdog watchdog_;
    Reference<css::uno::XComponentContext> local_, context_;
    Reference<css::frame::XDesktop2> desktop_;
    pid_t pid_ = 0;
    std::string profile_, pipe_;
};

Sequence<css::beans::PropertyValue> storeArgs(const std::string& filter, const std::string& options)
{
    std::vector<css::beans::PropertyValue> args(2);
    args[0].Name = "FilterName";
    args[0].Value <<= U(filter);
    args[1].Name = "Overwrite";
    args[1].Value <<= true;
    if (!options.empty()) {
        css::beans::PropertyValue p;
        p.Name = "FilterOptions";
        p.Value <<= U(options);
        args.push_back(p);
    }
    return Sequence<css::beans::PropertyValue>(args.data(), sal_Int32(args.size()));
}

long number(const std::string& s)
{
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end)
        throw Failure{"Не число: " + s};
    return v;
}

class Server {
public:
    explicit Server(Office& office) : office_(office) {}

    // Answers one request; false after "quit".
    bool serve(const std::vector<std::string>& f)
    {
        const std::string& cmd = f[0];
        auto need = [&](size_t n) {
            if (f.size() < n + 1)
                throw Failure{"Запросу " + cmd + " не хватает аргументов"};
        };
        if (cmd == "quit") {
            reply({"ok"});
            return false;
        }
        if (cmd == "status") {
            reply({"ok", std::to_string(office_.pid()), office_.profile()});
        } else if (cmd == "start") {
            office_.ensure();
            reply({"ok", std::to_string(office_.pid()), office_.profile()});
        } else if (cmd == "stop") {
            office_.documents.clear();
            office_.stop(true);
            reply({"ok"});
        } else if (cmd == "open") {
            need(3);
            const int flags = int(number(f[2])), mode = int(number(f[3]));
            Reference<css::lang::XComponent> doc;
            for (int attempt = 0;; ++attempt) {
                office_.ensure();
                try {
                    doc = office_.run([&] { return office_.open(f[1], flags, mode); });
                    break;
                } catch (const Failure& failure) {
                    // An office that went away under the request (not one that hung) is
                    // replaced, and the document is asked of the new one once.
                    if (!failure.lost || attempt > 0)
                        throw;
                }
            }
            const long id = ++lastDoc_;
            office_.documents[id] = doc;
            reply({"ok", std::to_string(id)});
        } else if (cmd == "sheets") {
            need(1);
            auto doc = document(f[1]);
            const long n = office_.run([&] { return long(sheets(doc)->getCount()); });
            reply({"ok", std::to_string(n)});
        } else if (cmd == "pagestyle") {
            need(2);
            auto doc = document(f[1]);
            const OUString name = office_.run([&] {
                OUString s;
                sheet(doc, number(f[2]))->getPropertyValue("PageStyle") >>= s;
                return s;
            });
            reply({"ok", S(name)});
        } else if (cmd == "setpagestyle") {
            need(3);
            auto doc = document(f[1]);
            office_.run([&] { sheet(doc, number(f[2]))->setPropertyValue("PageStyle", css::uno::Any(U(f[3]))); });
            reply({"ok"});
        } else if (cmd == "pagescale") {
            need(2);
            auto doc = document(f[1]);
            const long n = office_.run([&] {
                sal_Int16 v = 0;
                pageStyle(doc, f[2])->getPropertyValue("PageScale") >>= v;
                return long(v);
            });
            reply({"ok", std::to_string(n)});
        } else if (cmd == "setpagescale") {
            need(3);
            auto doc = document(f[1]);
            const auto scale = sal_Int16(number(f[3]));
            office_.run([&] {
                auto style = pageStyle(doc, f[2]);
                // A scale to a number of pages would take precedence over the percentage.
                for (const char* fit : {"ScaleToPages", "ScaleToPagesX", "ScaleToPagesY"})
                    if (style->getPropertySetInfo()->hasPropertyByName(OUString::createFromAscii(fit)))
                        style->setPropertyValue(OUString::createFromAscii(fit), css::uno::Any(sal_Int16(0)));
                style->setPropertyValue("PageScale", css::uno::Any(scale));
            });
            reply({"ok"});
        } else if (cmd == "store" || cmd == "storeas") {
            need(3);
            auto doc = document(f[1]);
            const auto args = storeArgs(f[3], f.size() > 4 ? f[4] : std::string());
            office_.run([&] {
                Reference<css::frame::XStorable> s(doc, UNO_QUERY_THROW);
                if (cmd == "store")
                    s->storeToURL(U(f[2]), args);
                else
                    s->storeAsURL(U(f[2]), args);
            });
            reply({"ok"});
        } else if (cmd == "close") {
            need(1);
            auto doc = document(f[1]);
            office_.documents.erase(number(f[1]));
            office_.run([&] {
                Reference<css::util::XCloseable> c(doc, UNO_QUERY);
                if (c.is())
                    c->close(true);
                else
                    doc->dispose();
            });
            reply({"ok"});
        } else {
            throw Failure{"Неизвестный запрос: " + cmd};
        }
        return true;
    }

private:
    Reference<css::lang::XComponent> document(const std::string& id)
    {
        office_.ensure();
        auto it = office_.documents.find(number(id));
        if (it == office_.documents.end())
            throw Failure{"Нет документа " + id};
        return it->second;
    }

    static Reference<css::container::XIndexAccess> sheets(const Reference<css::lang::XComponent>& doc)
    {
        Reference<css::sheet::XSpreadsheetDocument> sd(doc, UNO_QUERY_THROW);
        return Reference<css::container::XIndexAccess>(sd->getSheets(), UNO_QUERY_THROW);
    }

    static Reference<css::beans::XPropertySet> sheet(const Reference<css::lang::XComponent>& doc, long index)
    {
        auto all = sheets(doc);
        if (index < 0 || index >= all->getCount())
            throw Failure{"Нет листа " + std::to_string(index)};
        return Reference<css::beans::XPropertySet>(all->getByIndex(sal_Int32(index)), UNO_QUERY_THROW);
    }

    static Reference<css::beans::XPropertySet> pageStyle(const Reference<css::lang::XComponent>& doc,
                                                         const std::string& name)
    {
        Reference<css::style::XStyleFamiliesSupplier> sfs(doc, UNO_QUERY_THROW);
        Reference<css::container::XNameAccess> styles(sfs->getStyleFamilies()->getByName("PageStyles"),
                                                      UNO_QUERY_THROW);
        return Reference<css::beans::XPropertySet>(styles->getByName(U(name)), UNO_QUERY_THROW);
    }

    Office& office_;
    long lastDoc_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    std::string dir = TESSARO_OFFICE_PROGRAM_DIR;
    if (const char* d = std::getenv("TESSARO_OFFICE_DIR"); d && *d)
        dir = d;
    long limit = 120;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--timeout") == 0)
            limit = std::max(1L, std::atol(argv[++i]));
        else if (std::strcmp(argv[i], "--office-dir") == 0)
            dir = argv[++i];
    }
    // A closed reply channel must not kill the helper before its office is stopped.
    std::signal(SIGPIPE, SIG_IGN);
    // Before any other thread starts, so that all of them leave the signals to it.
    takeSignals();
    int rc = 0;
    {
        Office office(dir, std::chrono::seconds(limit));
        Server server(office);
        std::string line;
        while (std::getline(std::cin, line)) {
            const auto fields = splitRequest(line);
            if (fields[0].empty())
                continue;
            try {
                if (!server.serve(fields))
                    break;
            } catch (const Failure& f) {
                reply({"error", f.message});
            } catch (const css::uno::Exception& e) {
                reply({"error", "Ошибка офисного пакета: " + S(e.Message)});
            } catch (const std::exception& e) {
                reply({"error", std::string("Ошибка помощника офисного пакета: ") + e.what()});
            }
        }
        office.documents.clear();
        office.stop(true);
    }
    return rc;
}
