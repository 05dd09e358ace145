// The meetings of the phase thread with the user interface: the requests
// the thread waits on while the user acts or answers, their answers, and
// the release of every wait when a game is closed.
#include "game/data/game.h"

namespace {
constexpr DWORD kPhaseWaitSlice = 500;
}  // namespace

int VNQCGame::waitRequest(std::unique_ptr<ktCEvent>& slot, int closeAnswer, const std::function<void()>& eachSlice,
                          std::atomic<bool>* waitingFlag, const std::function<void()>& announce)
{
    HANDLE event;
    {
        std::lock_guard<std::mutex> hold(handshakeLock_);
        // A close that came before the request was made found nothing to
        // answer: it has set the stop flag first, so the wait ends here.
        if (phaseThread_ && phaseThread_->isStopRequested()) return closeAnswer;
        slot = std::make_unique<ktCEvent>(0);
        event = slot->event;
        // Raised only once the request exists, so that a user who sees the
        // flag always finds something to answer.
        if (waitingFlag) *waitingFlag = true;
    }
    if (announce) announce();
    // The handle stays valid: only this waiter deletes the request. A stop
    // that came without an answer (the thread asked to stop by other means
    // than the close) still ends the wait.
    bool stopped = false;
    while (WaitForSingleObject(event, kPhaseWaitSlice) != WAIT_OBJECT_0) {
        if (isPhaseThreadStopping()) {
            stopped = true;
            break;
        }
        if (eachSlice) eachSlice();
    }
    std::lock_guard<std::mutex> hold(handshakeLock_);
    if (waitingFlag) *waitingFlag = false;
    const int answer = stopped ? closeAnswer : slot->answer;
    slot.reset();
    return answer;
}

bool VNQCGame::isPhaseThreadStopping() const
{
    return phaseThread_ && phaseThread_->isStopRequested();
}

std::optional<int> VNQCGame::waitForWindow(WindowWait kind, const std::function<void(ktCEvent& request)>& announce)
{
    ktCEvent request(0);
    {
        std::lock_guard<std::mutex> hold(handshakeLock_);
        // A close that came first has set the stop flag before it released
        // the waits: nothing is published then.
        if (isPhaseThreadStopping()) return std::nullopt;
        windowWaits_[kind] = &request;
    }
    announce(request);
    bool answered = false;
    while (!(answered = request.wait(kPhaseWaitSlice)))
        if (isPhaseThreadStopping()) break;
    std::lock_guard<std::mutex> hold(handshakeLock_);
    if (windowWaits_[kind] == &request) windowWaits_[kind] = nullptr;
    if (!answered || isPhaseThreadStopping()) return std::nullopt;
    return request.answer;
}

void VNQCGame::answerWindowWait(WindowWait kind, int answer)
{
    std::lock_guard<std::mutex> hold(handshakeLock_);
    if (ktCEvent* request = windowWaits_[kind]) {
        windowWaits_[kind] = nullptr;
        request->answerWith(answer);
    }
}

void VNQCGame::signalMapStart()
{
    answerWindowWait(WaitMapStart, 0);
}

void VNQCGame::signalPhaseWait()
{
    answerWindowWait(WaitPhaseEnd, 0);
}

void VNQCGame::answerWindowRequest(ktCEvent* request, int answer)
{
    if (!request) return;
    for (int kind : {WaitQuestion, WaitGuidance, WaitThinkEnd}) {
        std::lock_guard<std::mutex> hold(handshakeLock_);
        if (windowWaits_[kind] != request) continue;
        windowWaits_[kind] = nullptr;
        request->answerWith(answer);
        return;
    }
}

bool VNQCGame::readWindowRequest(ktCEvent* request, const std::function<void()>& read)
{
    if (!request) return false;
    std::lock_guard<std::mutex> hold(handshakeLock_);
    if (windowWaits_[WaitQuestion] != request) return false;
    read();
    return true;
}

void VNQCGame::answerRequest(std::unique_ptr<ktCEvent>& slot, int answer)
{
    std::lock_guard<std::mutex> hold(handshakeLock_);
    if (slot) slot->answerWith(answer);
}

bool VNQCGame::waitActionPhase(const std::function<void()>& eachSlice, const std::function<void()>& announce)
{
    return waitRequest(actionRequest_, 0, eachSlice ? eachSlice : [] {}, &waitingForUser_, announce) == 1;
}

bool VNQCGame::waitProductionPhase(const std::function<void()>& announce)
{
    return waitRequest(productionRequest_, 0, [] {}, &waitingForUser_, announce) == 1;
}

int VNQCGame::waitForUiAnswer()
{
    return waitRequest(generalRequest_, 1, {}, &questionWaiting_);
}

bool VNQCGame::waitCampaignDeploy(const std::function<void()>& announce)
{
    return waitRequest(deployRequest_, 0, {}, nullptr, announce) == 1;
}

void VNQCGame::answerActionPhase(int flag)
{
    answerRequest(actionRequest_, flag == 1 ? 1 : 0);
}

void VNQCGame::answerProductionPhase(int flag)
{
    answerRequest(productionRequest_, flag == 1 ? 1 : 0);
}

void VNQCGame::answerUiRequest(int code)
{
    questionPending_ = false;
    answerRequest(generalRequest_, code);
}

void VNQCGame::answerCampaignDeploy(int flag)
{
    answerRequest(deployRequest_, flag == 1 ? 1 : 0);
    deploymentActive_ = false;
}

// No window answers while no game runs: the waiter is released at once.
void VNQCGame::holdWait(ktCEvent*& slot, ktCEvent* event)
{
    if (!event) return;
    if (!running_) {
        event->set();
        return;
    }
    std::lock_guard<std::mutex> hold(handshakeLock_);
    slot = event;
}

void VNQCGame::releaseWait(ktCEvent*& slot)
{
    std::lock_guard<std::mutex> hold(handshakeLock_);
    if (slot) slot->set();
    slot = nullptr;
}

void VNQCGame::holdProgressWait(ktCEvent* event)
{
    holdWait(progressWait_, event);
}

void VNQCGame::holdMapWait(ktCEvent* event)
{
    holdWait(mapWait_, event);
}

void VNQCGame::signalThinkProgress()
{
    releaseWait(progressWait_);
}

void VNQCGame::signalBlinkDone()
{
    releaseWait(mapWait_);
}

bool VNQCGame::isPhaseThreadFinished() const
{
    return !phaseThread_ || phaseThread_->isFinished();
}

// Every side the thread may wait on is answered: a phase as not ended, a
// question with the closing code, the stored waits set.
void VNQCGame::releaseWaits()
{
    // Not running before the stop: a thread that starts a campaign's next
    // map clears its stop flag and then finds the game closed.
    running_ = false;
    if (phaseThread_) phaseThread_->stopRequested = true;
    answerActionPhase(0);
    answerProductionPhase(0);
    answerRequest(generalRequest_, 1);
    waitingForUser_ = false;
    questionPending_ = false;
    delegated_ = false;
    signalThinkProgress();
    signalBlinkDone();
    // The thread sees its stop flag when it wakes and takes no answer.
    std::lock_guard<std::mutex> hold(handshakeLock_);
    for (ktCEvent*& request : windowWaits_) {
        if (request) request->set();
        request = nullptr;
    }
}

bool VNQCGame::resetThreadHandshake()
{
    releaseWaits();
    answerCampaignDeploy(0);
    return isPhaseThreadFinished();
}
