// The main frame's transport, tempo, part, loop and lock controls, the
// play-position timer and the note highlight.

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/RibbonComboBox.h"
#include "app/RibbonEdit.h"
#include "app/RibbonGallery.h"
#include "app/RibbonSlider.h"
#include "document/AppSettingsHook.h"
#include "document/SettingNames.h"
#include "document/TalvaskerrProDoc.h"
#include "model/GlobalFlags.h"
#include "model/NoteEx.h"
#include "model/Stave.h"
#include "platform/Ui.h"
#include "playback/AudioEngine.h"
#include "playback/PlaySequence.h"
#include "playback/TunePlayer.h"
#include "view/Selection.h"
#include "view/TalvaskerrProView.h"

#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <mutex>

namespace {
// The edit's text as a decimal integer the way a C reader takes it: leading
// blanks and a sign, then digits up to the first other character; none give 0.
int LeadingInteger(const QString& text)
{
    int i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    long long value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
        value = std::min<long long>(value * 10 + (text[i].unicode() - '0'), 1LL << 31);
    return int(std::clamp<long long>(negative ? -value : value, INT_MIN, INT_MAX));
}
}  // namespace

void CMainFrame::MapTransportCommands()
{
    OnCommand(ID_PLAY_TEMPO, [this] { OnTempo(); });
    OnCommand(ID_PLAY_TEMPO_SLIDER, [this] { OnTempoSlider(); });
    OnUpdate(ID_PLAY_TEMPO, [this](CmdUI& cmdUI) { OnUpdateTempo(cmdUI); });
    OnUpdate(ID_PLAY_TEMPO_SLIDER, [this](CmdUI& cmdUI) { OnUpdateTempo(cmdUI); });
    OnCommand(ID_PLAY_PART, [this] { OnSelectPart(); });
    OnUpdate(ID_PLAY_PART, [this](CmdUI& cmdUI) { OnUpdateSelectPart(cmdUI); });
    OnCommand(ID_PLAY_SINGLE, [this] { OnSinglePlay(); });
    OnUpdate(ID_PLAY_SINGLE, [this](CmdUI& cmdUI) { cmdUI.Enable(IsPlayable()); });
    OnCommand(ID_PLAY_LOOP, [this] { OnLoop(); });
    OnUpdate(ID_PLAY_LOOP, [this](CmdUI& cmdUI) { OnUpdateLoop(cmdUI); });
    OnCommand(ID_TOOLS_LOCK, [this] { OnLock(); });
    OnUpdate(ID_TOOLS_LOCK, [this](CmdUI& cmdUI) { OnUpdateLock(cmdUI); });
}

bool CMainFrame::IsPlayable() const
{
    if (!m_pAudioEngine || !m_pAudioEngine->IsInitialised() || IsPlaying() || !m_pTunePlayer)
        return false;
    CPlaySequence* sequence = m_pTunePlayer->GetPlaySequence();
    if (!m_pTunePlayer->IsLoaded() || !sequence)
        return false;
    CTalvaskerrProDoc* document = sequence->GetDocument();
    return document && document->HasPlayableTune();
}

bool CMainFrame::IsLoopRestarting() const
{
    return m_bWasPlaying && m_pTunePlayer && m_pTunePlayer->IsLoop();
}

void CMainFrame::SetTempoDisplay(const QString& text, int bpm)
{
    if (m_pTempoEdit)
        m_pTempoEdit->SetEditText(text);
    if (m_pTempoSlider)
        m_pTempoSlider->SetPos(bpm);
}

void CMainFrame::TurnLoopOff()
{
    m_bLoop = false;
    if (m_pTunePlayer) {
        std::lock_guard<std::recursive_mutex> lock(m_pTunePlayer->Lock());
        m_pTunePlayer->SetLoop(false);
    }
}

void CMainFrame::OnTempo()
{
    CTalvaskerrProDoc* document = GetActiveScoreDocument();
    if (!document || !m_pTempoEdit)
        return;
    const int typed = LeadingInteger(m_pTempoEdit->GetEditText());
    // A tempo of 0 or below would stop the play clock or never end a play:
    // the tempo in force stays. Any other keeps to the slider's range, and
    // the edit shows it as the slider does.
    const int tempo = typed <= 0 ? int(document->m_nTempo) : std::clamp(typed, kMinTempo, kMaxTempo);
    if (tempo != document->m_nTempo) {
        document->m_nTempo = tempo;
        document->SetModifiedFlag();
    }
    SetTempoDisplay(QString::asprintf("%d bpm", tempo), tempo);
}

void CMainFrame::OnTempoSlider()
{
    CTalvaskerrProDoc* document = GetActiveScoreDocument();
    if (!document || !m_pTempoSlider)
        return;
    const int tempo = m_pTempoSlider->GetPos();
    if (m_pTempoEdit)
        m_pTempoEdit->SetEditText(QString::asprintf("%d bpm", tempo));
    if (tempo != document->m_nTempo) {
        document->m_nTempo = tempo;
        document->SetModifiedFlag();
    }
}

void CMainFrame::OnUpdateTempo(CmdUI& cmdUI) const
{
    cmdUI.Enable(IsPlayable() && !IsLoopRestarting());
}

void CMainFrame::OnSelectPart()
{
    if (!m_pPartCombo)
        return;
    m_nPlayPart = m_pPartCombo->GetCurSel() - 1;
    CTalvaskerrProDoc* document = GetActiveScoreDocument();
    CTalvaskerrProView* view = GetActiveView();
    if (document && document->HasPlayableTune() && view)
        BindPlayer(view->GetPlaySequence(), view->GetSelection());
}

void CMainFrame::OnUpdateSelectPart(CmdUI& cmdUI)
{
    // The parts of the score shown, so that no choice plays silence. The
    // choice changes only while nothing plays.
    CTalvaskerrProView* view = GetActiveView();
    if (view && view->GetPlaySequence() && !IsPlaying())
        OfferParts(view->GetPlaySequence()->GetPartCount());
    cmdUI.Enable(IsPlayable());
}

void CMainFrame::OfferParts(int parts)
{
    if (!m_pPartCombo || m_pPartCombo->GetCount() == parts + 1)
        return;
    m_pPartCombo->RemoveAllItems();
    m_pPartCombo->AddItem(QStringLiteral("All"), -1);
    for (int part = 1; part <= parts; ++part)
        m_pPartCombo->AddItem(QStringLiteral("Part %1").arg(part), part - 1);
    // A part the score no longer has gives way to all of them.
    if (m_nPlayPart >= parts) {
        m_nPlayPart = -1;
        if (m_pTunePlayer)
            m_pTunePlayer->SetPart(m_nPlayPart);
    }
    m_pPartCombo->SelectItem(m_nPlayPart + 1);
}

void CMainFrame::OnSinglePlay()
{
    if (!GetActiveScoreDocument() || !m_pTunePlayer)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_pTunePlayer->Lock());
    m_pTunePlayer->SetLoop(false);
}

void CMainFrame::OnLoop()
{
    if (!GetActiveScoreDocument() || !m_pTunePlayer)
        return;
    m_bLoop = !m_bLoop;
    m_bWasPlaying = false;
    std::lock_guard<std::recursive_mutex> lock(m_pTunePlayer->Lock());
    m_pTunePlayer->SetLoop(m_bLoop);
}

void CMainFrame::OnUpdateLoop(CmdUI& cmdUI) const
{
    cmdUI.Enable(IsPlayable() && !IsLoopRestarting());
    cmdUI.SetCheck(m_bLoop ? 1 : 0);
}

void CMainFrame::OnLock()
{
    CTalvaskerrProDoc* document = GetActiveScoreDocument();
    if (!document)
        return;
    document->m_bLocked = document->m_bLocked ? 0 : 1;
    g_bTuneLocked = document->m_bLocked != 0;
    if (CTalvaskerrProView* view = GetActiveView())
        view->viewport()->update();
}

void CMainFrame::OnUpdateLock(CmdUI& cmdUI) const
{
    CTalvaskerrProDoc* document = GetActiveScoreDocument();
    if (!document) {
        cmdUI.SetCheck(0);
        cmdUI.Enable(false);
        return;
    }
    cmdUI.Enable(IsPlayable());
    cmdUI.SetCheck(document->m_bLocked ? 1 : 0);
}

void CMainFrame::MapPlayCommands()
{
    OnCommand(ID_PLAY_PLAY, [this] { OnPlay(); });
    OnUpdate(ID_PLAY_PLAY, [this](CmdUI& cmdUI) { OnUpdatePlay(cmdUI); });
    for (int id : {ID_PLAY_REWIND, ID_PLAY_STOP, ID_PLAY_PAUSE})
        OnUpdate(id, [this](CmdUI& cmdUI) { cmdUI.Enable(IsPlaying()); });
    OnCommand(ID_PLAY_REWIND, [this] { OnRewind(); });
    OnCommand(ID_PLAY_STOP, [this] { OnStop(); });
    OnCommand(ID_PLAY_PAUSE, [this] { OnPause(); });
}

void CMainFrame::BindPlayerToActiveView()
{
    CPlaySequence* sequence = m_pTunePlayer->GetPlaySequence();
    CTalvaskerrProDoc* bound = sequence ? sequence->GetDocument() : nullptr;
    if (m_pTunePlayer->IsLoaded() && sequence && bound && bound->HasPlayableTune())
        return;
    CTalvaskerrProDoc* document = GetActiveScoreDocument();
    CTalvaskerrProView* view = GetActiveView();
    if (document && document->HasPlayableTune() && view)
        BindPlayer(view->GetPlaySequence(), view->GetSelection());
}

void CMainFrame::OnUpdatePlay(CmdUI& cmdUI)
{
    if (!m_pTunePlayer)
        return cmdUI.Enable(false);
    BindPlayerToActiveView();
    if (IsPlaying())
        m_bWasPlaying = true;
    if (IsPlayable() && IsLoopRestarting()) {
        // The play has ended with loop on: start it again.
        cmdUI.Enable(false);
        OnPlay();
        return;
    }
    cmdUI.Enable(IsPlayable());
}

void CMainFrame::OnPlay()
{
    if (!m_pAudioEngine || !m_pTunePlayer)
        return;
    if (m_StopWatch.IsPaused()) {
        m_StopWatch.Resume();
        TogglePause();
        return;
    }
    if (CTalvaskerrProDoc* document = GetActiveScoreDocument()) {
        std::lock_guard<std::recursive_mutex> lock(m_pTunePlayer->Lock());
        m_pTunePlayer->SetTempo(uint32_t(std::max<int32_t>(document->m_nTempo, 1)));
    }
    m_fFollowStaveY = 0.0f;
    if (FAILED(m_pAudioEngine->Play())) {
        // The output told the user why nothing plays; a loop must not try
        // again by itself.
        m_bWasPlaying = false;
        KillPlayTimer();
        return;
    }
    m_StopWatch.Restart();
    // At least a millisecond, or a slow tempo would make the timer spin.
    const int interval = std::max(1, int(double(m_pTunePlayer->GetTickRate()) / 1000.0 * 20.0));
    m_pPlayTimer->start(interval);
}

void CMainFrame::TogglePause()
{
    if (!m_pAudioEngine->IsRunning())
        return;
    m_pAudioEngine->SetPaused(!m_pAudioEngine->IsPaused());
    SoundBuffer* buffer = m_pAudioEngine->GetBuffer();
    if (!buffer)
        return;
    if (m_pAudioEngine->IsPaused()) {
        buffer->Stop();
    } else if (FAILED(buffer->Play(SoundBuffer::PlayLooping))) {
        // The sound output went away during the pause, and the paused sound
        // with it: the tune starts again on a new one.
        OnStop();
        OnPlay();
    }
}

void CMainFrame::OnStop()
{
    m_bWasPlaying = false;
    if (m_pAudioEngine && m_pAudioEngine->IsRunning()) {
        m_pAudioEngine->SetPaused(false);
        if (SoundBuffer* buffer = m_pAudioEngine->GetBuffer())
            buffer->Stop();
        if (m_pTunePlayer)
            m_pTunePlayer->Stop(true);
    }
    // A pause in force when the play is stopped (activating another view)
    // ends with it: the next Play starts afresh instead of resuming a buffer
    // that may hold another document's sound.
    if (m_StopWatch.IsPaused())
        m_StopWatch.Restart();
    KillPlayTimer();
}

void CMainFrame::OnRewind()
{
    OnStop();
    OnPlay();
}

void CMainFrame::OnPause()
{
    m_StopWatch.Pause();
    if (m_pAudioEngine)
        TogglePause();
}

void CMainFrame::KillPlayTimer()
{
    if (m_pPlayTimer)
        m_pPlayTimer->stop();
}

void CMainFrame::OnPlayTimer()
{
    // The highlight follows the sound heard, not the time: a device that
    // held the sound back or ran dry holds the highlight back with it.
    if (!m_StopWatch.IsPaused() && m_pTunePlayer && m_pAudioEngine)
        m_pTunePlayer->UpdatePosition(m_pAudioEngine->GetPlayedMs());
}

void CMainFrame::OnNoteHighlight(CNoteEx* note, bool on)
{
    if (!GetActiveScoreDocument() || !note || !m_bFollowPlay)
        return;
    // The notice was queued: an edit since may have destroyed the note, and
    // its record with it.
    const CPlaySequence* sequence = m_pTunePlayer ? m_pTunePlayer->GetPlaySequence() : nullptr;
    if (!sequence || !sequence->PlaysNote(note))
        return;
    auto* base = static_cast<CNoteBase*>(note);
    if (CTalvaskerrProView* view = GetActiveView()) {
        // The view moves once per stave, not once per note.
        if (CStave* stave = base->GetStave()) {
            const float y = stave->GetInnerRect().y;
            if (!(y == m_fFollowStaveY)) {
                view->ScrollToPlayPosition(y);
                m_fFollowStaveY = y;
            }
        }
    }
    base->SetSounding(on);
    base->RedrawInActiveView();
}

void CMainFrame::MapInstrumentAndExportCommands()
{
    OnCommand(ID_PLAY_INSTRUMENT, [this] { OnInstrument(); });
    OnUpdate(ID_PLAY_INSTRUMENT, [this](CmdUI& cmdUI) { cmdUI.Enable(IsPlayable()); });
    OnCommand(ID_EXPORT_WAV, [this] { OnExportWav(); });
    OnUpdate(ID_EXPORT_WAV, [this](CmdUI& cmdUI) {
        BindPlayerToActiveView();
        if (IsPlaying())
            m_bWasPlaying = true;
        cmdUI.Enable(IsPlayable());
    });
}

void CMainFrame::OnInstrument()
{
    if (!m_pInstrumentGallery)
        return;
    switch (m_pInstrumentGallery->GetSelectedItem()) {
    case 0: SelectBagpipes(); break;
    case 1: SelectChanter(); break;
    case 2: SelectSmallpipes(0); break;
    case 3: SelectSmallpipes('a'); break;
    case 4: SelectSmallpipes('c'); break;
    case 5: SelectSmallpipes('d'); break;
    default: return;
    }
    if (m_pInstrumentLabel)
        m_pInstrumentLabel->update();
}

void CMainFrame::ShowInstrument(int image, const QString& text)
{
    if (m_pInstrumentGallery)
        m_pInstrumentGallery->SetButtonImage(image);
    if (m_pInstrumentLabel)
        m_pInstrumentLabel->setText(text);
}

void CMainFrame::RecreateAudioEngine()
{
    // The old output's refill thread ends before the new one starts; its
    // buffer format follows the new sample set's channel count.
    m_pAudioEngine.reset();
    m_pAudioEngine = std::make_unique<CAudioEngine>(m_pTunePlayer.get());
}

void CMainFrame::ReportSampleSet(const QString& instrument) const
{
    if (!m_pTunePlayer || m_pTunePlayer->IsLoaded())
        return;
    Ui::Get().AppMessageBox(QStringLiteral("The %1 samples cannot be read: %2.\n\nTunes cannot be played on the %1 "
                                           "until its samples are installed again.")
                                .arg(instrument, m_pTunePlayer->GetLoadFailure()),
                            MB_OK | MB_ICONEXCLAMATION);
}

void CMainFrame::SelectBagpipes()
{
    ShowInstrument(8, QStringLiteral(" Bagpipes "));
    m_pTunePlayer->LoadBagpipeSamples();
    RecreateAudioEngine();
    ReportSampleSet(QStringLiteral("Bagpipes"));
}

void CMainFrame::SelectChanter()
{
    ShowInstrument(9, QStringLiteral(" Chanter "));
    m_pTunePlayer->LoadChanterSamples();
    RecreateAudioEngine();
    ReportSampleSet(QStringLiteral("Chanter"));
}

void CMainFrame::SelectSmallpipes(char key)
{
    switch (key) {
    case 'a': ShowInstrument(11, QStringLiteral(" Smallpipes-A ")); break;
    case 'c': ShowInstrument(12, QStringLiteral(" Smallpipes-C ")); break;
    case 'd': ShowInstrument(13, QStringLiteral(" Smallpipes-D ")); break;
    default: ShowInstrument(10, QStringLiteral(" Smallpipes-Bb ")); break;
    }
    m_pTunePlayer->LoadSmallpipeSamples(key);
    RecreateAudioEngine();
    ReportSampleSet(m_pInstrumentLabel ? m_pInstrumentLabel->text().trimmed() : QStringLiteral("Smallpipes"));
}

QString CMainFrame::WaveFileName(const QString& documentPath)
{
    QString name = documentPath.mid(documentPath.lastIndexOf(QLatin1Char('/')) + 1);
    name.chop(std::min<qsizetype>(3, name.size()));
    return name + QStringLiteral("wav");
}

QString CMainFrame::WaveFilePath(const QString& chosen)
{
    return chosen.endsWith(QLatin1String(".wav")) ? chosen : chosen + QStringLiteral(".wav");
}

void CMainFrame::OnExportWav()
{
    OnStop();
    CTalvaskerrProDoc* document = GetActiveScoreDocument();
    FileDialogRequest request;
    request.open = false;
    request.defaultExtension = QStringLiteral(".wav");
    // A score not saved yet proposes its title rather than a bare "wav".
    const QString documentPath = document ? document->GetPathName() : QString();
    request.fileName = documentPath.isEmpty() && document ? document->GetTitle() + QStringLiteral(".wav")
                                                          : WaveFileName(documentPath);
    request.filter = QStringLiteral("Audio PCM format file (*.wav)|*.wav||");
    request.initialFolder = Hooks::AppSettings().GetSettingsFolder(SettingNames::kUserEXP);
    const FileDialogResult result = Ui::Get().RunFileDialog(request);
    if (result.answer != IDOK || !m_pTunePlayer)
        return;
    Hooks::AppSettings().SetSettingsFolder(SettingNames::kUserEXP,
                                           result.path.left(result.path.lastIndexOf(QLatin1Char('/')) + 1));
    Hooks::AppSettings().WriteSettings();
    if (document) {
        std::lock_guard<std::recursive_mutex> lock(m_pTunePlayer->Lock());
        m_pTunePlayer->SetTempo(uint32_t(std::max<int32_t>(document->m_nTempo, 1)));
    }
    const QString path = WaveFilePath(result.path);
    const HRESULT status = m_pTunePlayer->ExportWaveFile(path);
    // Where the tune went, or that it did not, in the status bar for a while.
    if (m_wndStatusBar)
        m_wndStatusBar->showMessage(SUCCEEDED(status) ? QStringLiteral("The tune was written to %1").arg(path)
                                                      : QStringLiteral("The tune could not be written to %1").arg(path),
                                    kStatusMessageMs);
}
