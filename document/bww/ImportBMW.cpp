#include "document/bww/ImportBMW.h"

#include "document/PipeDoc.h"
#include "document/bww/BwwKeywordTable.h"
#include "document/bww/BwwPartBuilder.h"
#include "document/bww/BwwToken.h"
#include "model/BarLineCode.h"
#include "platform/Ui.h"
#include "platform/Windows1252.h"

#include <algorithm>
#include <utility>

using namespace BwwToken;

namespace {
// What a program that converted the file wrote about it, no text of the tune.
bool IsConvertersNote(const QString& text)
{
    return text.contains(QStringLiteral("Converted")) || text.startsWith(QStringLiteral("Orig. Format"));
}
}  // namespace

CImportBMW::CImportBMW(QIODevice* file, CPipeDoc* document_) : lexer(file), document(document_) {}

int CImportBMW::CodeForValue(int value, bool beamed)
{
    switch (value) {
    case 1: return 0;
    case 2: return 1;
    case 4: return beamed ? 1 : 2;
    case 8: return beamed ? 2 : 3;
    case 16: return beamed ? 3 : 4;
    case 32: return 4;
    default: return 2;
    }
}

void CImportBMW::Match(int token)
{
    if (lookahead != token) {
        lexer.Error(QStringLiteral("token misMatch"));
        return;
    }
    lastMatched = token;
    lookahead = lexer.Lexan();
}

QString CImportBMW::MatchString()
{
    const QString text = lexer.StringText();
    Match(kString);
    return text;
}

// ---------------------------------------------------------------- the file

void CImportBMW::ResetParseState()
{
    partNumber = 1;
    symbolIndex = 0;
    barIndex = -1;
    barLineCount = 0;
    lineShape = 2;
    repeatAtEnd = 0;
    firstEndingOpen = 0;
    secondEndingOpen = 0;
    partsBuilt = 0;
    timeSignatureText.clear();
    pendingTimeSignature.clear();
    pendingRestatement = false;
    fileTexts.clear();
    waitingTexts.clear();
    partIndex = 0;
    barCounts.fill(0);
    endingCount = 0;
    pendingStart = 0;
    inBar = false;
    part.Clear();
}

bool CImportBMW::Import()
{
    ResetParseState();
    // The type sizes a tune's texts have when its file gives none.
    for (CText* text : {&document->titleText, &document->typeText, &document->composerText}) {
        text->faceName = QStringLiteral("Times New Roman");
        text->pointSize = text == &document->titleText ? 16.0 : 12.0;
        text->style = text == &document->titleText ? CText::Bold : 0;
    }
    lookahead = lexer.Lexan();

    const bool bmw = lookahead == kString && lexer.HeaderTag() == 'X';
    if (!(bmw ? ReadBmwHeader() : ReadBwwHeader()) || lexer.Stopped())
        return false;
    document->titleText.text = titleString;
    document->typeText.text = typeString;
    document->composerText.text = composerString;

    ReadBody();
    return Finish();
}

bool CImportBMW::ReadBmwHeader()
{
    // Type, title, composer and one more string, in a row.
    QString* texts[] = {&typeString, &titleString, &composerString};
    for (QString* text : texts) {
        *text = MatchString();
        if (lookahead != kString) {
            Ui::Get().AppMessageBox(QStringLiteral("Invalid BMW file!"), MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
    }
    MatchString();
    return true;
}

bool CImportBMW::ReadBwwHeader()
{
    // The texts tagged T, M and Y, and the tempo, up to the first stave line.
    while (lookahead != kStaveLine && lookahead != kDone && !lexer.Stopped()) {
        if (lookahead == kString) {
            const char tag = lexer.HeaderTag();
            const QByteArray format = lexer.FormatList();
            const QString text = MatchString();
            QString* target = tag == 'T' ? &titleString : tag == 'M' ? &composerString : tag == 'Y' ? &typeString
                                                                                                    : nullptr;
            CText* look = tag == 'T' ? &document->titleText : tag == 'M' ? &document->composerText
                          : tag == 'Y'                     ? &document->typeText
                                                           : nullptr;
            if (target && !IsConvertersNote(text)) {
                *target = text;
                ApplyFormat(*look, format);
            } else if (format.startsWith('I')) {
                AddMusicText(text, format);  // a text of the music written before its first line
            }
            continue;
        }
        if (lookahead == kNone && lexer.UnknownSymbol() == "TuneTempo") {
            lookahead = lexer.Lexan();
            if (lookahead == kNumber) {
                bool ok = false;
                const int tempo = lexer.LexBuffer().toInt(&ok);
                if (ok)
                    document->tuneTempo = tempo;
            }
            continue;
        }
        lookahead = lexer.Lexan();
    }
    if (lookahead == kDone && !lexer.Stopped()) {
        Ui::Get().AppMessageBox(QStringLiteral("Invalid BWW file!"), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

void CImportBMW::ApplyFormat(CText& text, const QByteArray& list)
{
    // Tag, alignment, two offsets, face, point size, weight, italic, then
    // fields of no use here; any of them may be missing or empty.
    const QList<QByteArray> fields = list.split(',');
    const auto field = [&fields](int i) { return i < fields.size() ? fields[i].trimmed() : QByteArray(); };
    const QByteArray align = field(1);
    if (align == "L" || align == "C" || align == "R")
        text.alignment = align == "L" ? 0 : align == "C" ? 1 : 2;
    if (!field(4).isEmpty())
        text.faceName = DecodeWindows1252(field(4));
    bool ok = false;
    const double size = field(5).toDouble(&ok);
    if (ok && size > 0.0)
        text.pointSize = size;
    const int weight = field(6).toInt(&ok);
    if (ok)
        text.style = weight >= 600 ? text.style | CText::Bold : text.style & ~CText::Bold;
    const int italic = field(7).toInt(&ok);
    if (ok)
        text.style = italic != 0 ? text.style | CText::Italic : text.style & ~CText::Italic;
}

void CImportBMW::ReadBody()
{
    while (lookahead != kDone && !lexer.Stopped() && !lexer.HasError()) {
        if (lookahead == kStaveLine) {
            StaveLine();
        } else if (IsMusic(lookahead)) {
            // Music after a line end or a part's end bar line without a
            // new "&" goes on as a stave line of its own.
            NewStaveLine();
        } else if (lookahead == kString) {
            MatchMusicText();
            continue;
        } else {
            if (lookahead == kLeftOutMark)
                leftOut.Add(lexer.UnknownSymbol());  // a mark after a part's end
            lookahead = lexer.Lexan();
            continue;
        }
        TimeSignature();
        Bars();
    }
}

bool CImportBMW::Finish()
{
    // The part still open at the end of the file.
    if (!lexer.HasError() && !lexer.Stopped() && HasBufferedMusic())
        BuildLine();
    if (lexer.HasError())
        return false;
    // Texts after the last bar stand at it.
    if (!document->bars.empty()) {
        const CBar& last = *document->bars.back();
        for (const FileText& text : fileTexts)
            document->musicTexts.push_back({text.text, last.line, last.barInLine});
        for (const CText& text : waitingTexts)
            document->musicTexts.push_back({text, last.line, last.barInLine});
    }
    // A file of no notes at all builds nothing to show.
    const bool anyNote = std::any_of(document->bars.begin(), document->bars.end(),
                                     [](const auto& bar) { return !bar->notes.empty(); });
    if (partsBuilt == 0 || !anyNote) {
        CPipeDoc::ShowMessage(QStringLiteral("No music was found in the file."), false);
        return false;
    }
    leftOut.Report();
    return true;
}

bool CImportBMW::IsMusic(int token)
{
    // A second time written after the end repeat of its first time belongs
    // to the music too.
    return IsMovement(token) || BwwKeywordTable::IsFurtherMovement(token) || IsNote(token) || IsGracenote(token) ||
           IsDoubleGracenote(token) || token == kStartBar || token == kStartRepeat || token == kFirstEnding ||
           token == kSecondEnding;
}

// ---------------------------------------------------------------- lines and bars

void CImportBMW::StaveLine()
{
    Match(kStaveLine);
    NewStaveLine();
}

void CImportBMW::NewStaveLine()
{
    // Every stave line of the file is a line of the score; one without
    // bars (a text or tempo line) takes no line.
    if (partIndex > 0 && barCounts[size_t(partIndex)] == 0)
        return;
    if (partIndex + 1 >= kLineCount) {
        lexer.Stop(QStringLiteral("too many lines of music"));
        return;
    }
    ++partIndex;
}

void CImportBMW::TimeSignature()
{
    static const char* const kCharacters[] = {"!", "+", "\"", "#", "$", "%", ")", "*", "&", "'", "(", ".", "-"};
    if (!IsTimeSignature(lookahead))
        return;
    const int token = lookahead;
    const QString text = QString::fromLatin1(kCharacters[token - kFirstTimeSig]);
    Match(token);
    // The first signature is the tune's; a later different one starts at
    // the bar it stands before.
    if (timeSignatureText.isEmpty()) {
        document->timeSignatureText = text;
    } else if (text != timeSignatureText) {
        if (barIndex >= 0 && symbolIndex == 0)
            part.barTimeSignatures[size_t(barIndex)] = text;
        else
            pendingTimeSignature = text;
    } else if (barIndex >= 0 && symbolIndex == 0) {
        part.barRestatesTimeSignature[size_t(barIndex)] = true;
    } else {
        pendingRestatement = true;
    }
    timeSignatureText = text;
}

void CImportBMW::Bars()
{
    while (lookahead != kDone && !lexer.Stopped()) {
        const int barLine = BarLine();
        if (barLine == kEndBar || barLine == kEndRepeat || barLine == kLineEnd)
            return;
        ParseRepeatTiming();
        Bar();
    }
}

int CImportBMW::BarLine()
{
    const int token = lookahead;
    switch (token) {
    case kStartBar:
    case kStartRepeat:
        Match(token);
        pendingStart = token == kStartRepeat ? BarLineCode::kStartRepeat : BarLineCode::kStartDoubleLine;
        break;
    case kBarLine:
        if (lastMatched != kStaveLine)  // a bar line right after "&" opens the line
            ++barLineCount;
        Match(token);
        break;
    case kEndBar:
    case kEndRepeat:
        EndBarLine(token);
        break;
    case kLineEnd:
        LineEndBarLine();
        break;
    default:
        break;
    }
    return token;
}

void CImportBMW::EndBarLine(int token)
{
    const int before = lastMatched;
    Match(token);
    if (token == kEndRepeat)
        repeatAtEnd = 1;
    if (barIndex >= 0)
        part.barEnds[size_t(barIndex)] =
            token == kEndRepeat ? BarLineCode::kEndRepeat : BarLineCode::kEndDoubleLine;
    ++barLineCount;
    // A first time's end mark written just after its end bar line closes it there.
    const bool closedAfter = lookahead == kEndingEnd && FirstTimeOpen();
    if (closedAfter)
        CloseEnding();
    // A first-time ending just closed: the part goes on to its second time.
    const bool firstTimeJustClosed = (before == kEndingEnd || closedAfter) && AwaitsSecondTime();
    if (!firstTimeJustClosed && barLineCount >= 2)
        BuildLine();
}

void CImportBMW::LineEndBarLine()
{
    const int before = lastMatched;
    Match(kLineEnd);
    ++barLineCount;
    if (barLineCount % 2 == 1 && lineShape == 2)
        lineShape = 0;
    // A first-time ending just closed: the part goes on to its second time.
    const bool firstTimeJustClosed = before == kEndingEnd && AwaitsSecondTime();
    if (!firstTimeJustClosed && ((lineShape == 0 && barLineCount >= 9) || (lineShape == 2 && barLineCount >= 8))) {
        repeatAtEnd = 0;
        BuildLine();
    }
}

bool CImportBMW::FirstTimeOpen() const
{
    return endingCount < kEndingCount && endings[size_t(endingCount)].type == 1 && firstEndingOpen != 0;
}

bool CImportBMW::AwaitsSecondTime() const
{
    return endingCount > 0 && endings[size_t(endingCount - 1)].type == 1 && secondEndingOpen == 0;
}

QString CImportBMW::SecondTimeLabel(int times)
{
    // '22 is the second of two times; '23 ... '29 the second of more, and
    // '224 the second and fourth. A part repeats once in the score, so the
    // times after the second are named as left out.
    QString label = QStringLiteral("2");
    if (times >= 2 && times <= 9)
        label = QStringLiteral("2 of %1").arg(times);
    else if (times >= 20 && times % 10 > 2)
        label = QStringLiteral("2 & %1").arg(times % 10);
    if (label != QLatin1String("2") && label != QLatin1String("2 of 2"))
        leftOut.Add("times after the second of '2" + QByteArray::number(times));
    return label;
}

void CImportBMW::ParseRepeatTiming()
{
    if (lookahead != kFirstEnding && lookahead != kSecondEnding)
        return;
    if (endingCount >= kEndingCount) {
        lexer.Stop(QStringLiteral("too many repeat endings"));
        return;
    }
    EndingRecord& record = endings[size_t(endingCount)];
    const bool first = lookahead == kFirstEnding;
    record.type = first ? 1 : 2;
    record.partNumber = partNumber;
    record.partIndex = partIndex;
    (first ? firstEndingOpen : secondEndingOpen) = 1;
    if (!first) {
        const QString label = SecondTimeLabel(lexer.TokenValue());
        if (part.secondTimeLabel.isEmpty())
            part.secondTimeLabel = label;
    }
    // An alternative may also open in the middle of a bar, at the next symbol.
    const Position opens = inBar ? Position{barIndex, symbolIndex} : Position{barIndex + 1, 0};
    Position& at = first ? part.firstTimeAt : part.secondTimeAt;
    if (at.bar < 0)
        at = opens;
    Match(lookahead);
}

void CImportBMW::CloseEnding()
{
    // Only an ending that is open and not yet closed is closed.
    if (endingCount < kEndingCount) {
        const int type = endings[size_t(endingCount)].type;
        if ((firstEndingOpen != 0 && type == 1) || (secondEndingOpen != 0 && type == 2)) {
            // An end mark after the bar line closes the bar before it.
            Position& end = type == 1 ? part.firstTimeEnd : part.secondTimeEnd;
            if (end.bar < 0)
                end = inBar ? Position{barIndex, symbolIndex} : Position{barIndex, BwwPart::kSymbolsPerBar};
            ++endingCount;
        }
    }
    Match(kEndingEnd);
}

void CImportBMW::Bar()
{
    if (barIndex + 1 >= BwwPart::kBarsPerPart) {
        lexer.Stop(QStringLiteral("too many bars in one part"));
        return;
    }
    ++barIndex;
    symbolIndex = 0;
    ++barCounts[size_t(partIndex)];
    part.barTimeSignatures[size_t(barIndex)] = pendingTimeSignature;
    part.barRestatesTimeSignature[size_t(barIndex)] = std::exchange(pendingRestatement, false);
    part.barLines[size_t(barIndex)] = partIndex;
    part.barStarts[size_t(barIndex)] = std::exchange(pendingStart, 0);
    pendingTimeSignature.clear();
    inBar = true;
    for (const CText& text : waitingTexts)
        fileTexts.push_back({text, partIndex, barCounts[size_t(partIndex)]});
    waitingTexts.clear();
    // A bar line right after the one that opened the bar leaves it empty:
    // taken as a symbol it would carry the line end, and the next line's
    // music would run on in this line. A start bar line after notes (a
    // pickup before "I!''") ends the bar too.
    while (lookahead != kDone && lookahead != kBarLine && lookahead != kEndBar && lookahead != kEndRepeat &&
           lookahead != kLineEnd && !((lookahead == kStartBar || lookahead == kStartRepeat) && symbolIndex > 0)) {
        Symbol();
        if (lexer.Stopped())
            break;
    }
    inBar = false;
}

// ---------------------------------------------------------------- symbols

void CImportBMW::Symbol()
{
    const int token = lookahead;
    bool buffered = false;
    if (IsMovement(token))
        buffered = BufferMovement(token);
    else if (BwwKeywordTable::IsFurtherMovement(token))
        buffered = BufferFurtherMovement(token);
    else if (IsNote(token))
        buffered = BufferNote(token);
    else if (IsGracenote(token))
        buffered = BufferGracenote(token);
    else if (IsDoubleGracenote(token))
        buffered = BufferDoubleGracenote(token);
    else {
        ReadMark(token);
        return;
    }
    if (!buffered)
        return;  // the bar is full: the import has stopped
    ++symbolIndex;
    Match(token);
}

CImportBMW::SymbolRecord* CImportBMW::NextRecord()
{
    if (symbolIndex >= BwwPart::kSymbolsPerBar) {
        lexer.Stop(QStringLiteral("too many symbols in one bar"));
        return nullptr;
    }
    SymbolRecord* record = &part.noteBuffer[size_t(barIndex)][size_t(symbolIndex)];
    record->beamed = 0;
    record->beamStart = 0;
    record->joined = 0;
    record->dotted = 0;
    record->further = -1;
    return record;
}

bool CImportBMW::BufferMovement(int token)
{
    SymbolRecord* record = NextRecord();
    if (!record)
        return false;
    record->code = token;
    record->pitch = CNote::PitchForType(token, 0);
    return true;
}

bool CImportBMW::BufferFurtherMovement(int token)
{
    const BwwKeywordTable::FurtherMovement& row = BwwKeywordTable::FurtherMovementOf(token);
    if (row.fermata)
        leftOut.Add(QByteArrayLiteral("fermata of ") + row.keyword);
    SymbolRecord* record = NextRecord();
    if (!record)
        return false;
    const std::vector<int>& gracenotes = BwwKeywordTable::GracenotePitches(token);
    if (row.typeId != 0) {
        record->code = row.typeId;
        record->pitch = CNote::PitchForType(row.typeId, 0);
    } else if (gracenotes.size() == 1) {
        record->code = CNote::kFirstGracenoteType;
        record->pitch = gracenotes[0];
    } else {
        record->code = CNote::kGracenoteRun;
        record->pitch = gracenotes[0];
        record->further = token;
    }
    return true;
}

bool CImportBMW::BufferNote(int token)
{
    SymbolRecord* record = NextRecord();
    if (!record)
        return false;
    const int index = token - kFirstNote;
    const int form = index % 3;  // 0 plain, 1 right-beamed, 2 left-beamed
    record->pitch = 19 + index / 3;
    record->beamed = form != 0 ? 1 : 0;
    record->beamStart = form == 1 ? 1 : 0;
    record->code = CodeForValue(lexer.TokenValue(), form != 0);
    NoteMelody();
    return true;
}

bool CImportBMW::BufferGracenote(int token)
{
    SymbolRecord* record = NextRecord();
    if (!record)
        return false;
    record->code = CNote::kFirstGracenoteType;
    record->pitch = 19 + (token - kFirstGracenote);
    return true;
}

bool CImportBMW::BufferDoubleGracenote(int token)
{
    // Two single gracenotes, the first buffered here, the second as the symbol.
    const int pitches[] = {19 + (token - kFirstDoubleGracenote) / 10, 19 + (token - kFirstDoubleGracenote) % 10};
    for (int i = 0; i < 2; ++i) {
        SymbolRecord* record = NextRecord();
        if (!record)
            return false;
        record->code = CNote::kFirstGracenoteType;
        record->pitch = pitches[i];
        if (i == 0)
            ++symbolIndex;
    }
    return true;
}

void CImportBMW::NoteMelody()
{
    const Position here{barIndex, symbolIndex};
    if (part.tieFrom.bar >= 0) {
        part.tiePairs.push_back({part.tieFrom, here});
        part.tieFrom = Position{};
    }
    if (part.tieStartPending) {
        part.tieStart = here;
        part.tieStartPending = false;
    }
    part.melody.push_back(here);
}

void CImportBMW::ReadMark(int token)
{
    // Marks read on their own, which take their token.
    if (token == kBarLine)
        return;  // the bar ends
    if (token == kFirstEnding || token == kSecondEnding) {
        ParseRepeatTiming();
        return;
    }
    if (token == kEndingEnd) {
        CloseEnding();
        return;
    }
    if (token == kString) {
        MatchMusicText();
        return;
    }
    if (IsTimeSignature(token)) {
        TimeSignature();
        return;
    }
    if (token == kTieStart || token == kTieEnd || token == kTie || token == kTriplet)
        MarkTieOrTriplet(token);
    else
        MarkOther(token);
    Match(token);
}

void CImportBMW::MarkTieOrTriplet(int token)
{
    const std::vector<Position>& melody = part.melody;
    switch (token) {
    case kTieStart:
        part.tieStartPending = true;
        return;
    case kTieEnd:
        if (part.tieStart.bar >= 0 || part.tieStartPending) {
            // The new form ties the first and last notes between ^ts and ^te.
            if (part.tieStart.bar >= 0 && !melody.empty() && !(melody.back() == part.tieStart))
                part.tiePairs.push_back({part.tieStart, melody.back()});
            part.tieStart = Position{};
            part.tieStartPending = false;
            return;
        }
        [[fallthrough]];  // the old tie on E
    case kTie:
        // The note before the mark in its bar is tied to the next one; a
        // mark right after a bar line ties the bar's last note when it
        // stands on the pitch the mark names.
        if (!melody.empty() && (melody.back().bar == barIndex || PitchAt(melody.back()) == lexer.TokenValue()))
            part.tieFrom = melody.back();
        return;
    case kTriplet:
        // The last three notes of the bar.
        if (melody.size() >= 3 && melody[melody.size() - 3].bar == barIndex)
            part.triplets.push_back({melody[melody.size() - 3], melody[melody.size() - 2], melody.back()});
        return;
    default:
        return;
    }
}

int CImportBMW::PitchAt(const Position& at) const
{
    return part.noteBuffer[size_t(at.bar)][size_t(at.symbol)].pitch;
}

void CImportBMW::MarkOther(int token)
{
    switch (token) {
    case kKeySharp:
        // Before the first note of a line it is the key; elsewhere a
        // sharp on a note the chanter plays sharp anyway.
        if (barCounts[size_t(partIndex)] == 1 && symbolIndex == 0)
            document->keySignature = true;
        break;
    case kStartBar:
    case kStartRepeat:
        // Written after the key at a stave's start: the bar opens with it.
        part.barStarts[size_t(barIndex)] = token == kStartRepeat ? BarLineCode::kStartRepeat
                                                                 : BarLineCode::kStartDoubleLine;
        break;
    case kTripletStart:
    case kLayoutOnly:
        break;
    default:
        if (IsDot(token)) {
            if (symbolIndex > 0)
                part.noteBuffer[size_t(barIndex)][size_t(symbolIndex - 1)].dotted = 1;
        } else if (!lexer.UnknownSymbol().isEmpty()) {
            leftOut.Add(lexer.UnknownSymbol());
        }
        break;
    }
}

// ---------------------------------------------------------------- parts

bool CImportBMW::HasBufferedMusic() const
{
    for (int k = 0; k <= barIndex; ++k) {
        if (part.noteBuffer[size_t(k)][0].code >= 0)
            return true;
    }
    return false;
}

void CImportBMW::BuildLine()
{
    const int firstLine = BwwPartBuilder(*document, part, barIndex + 1, leftOut).Build(partNumber, repeatAtEnd);
    ++partsBuilt;
    PlaceMusicTexts(firstLine);

    // Ready for the next part.
    ++partNumber;
    lineShape = 2;
    repeatAtEnd = 0;
    symbolIndex = 0;
    barIndex = -1;
    barLineCount = 0;
    firstEndingOpen = 0;
    secondEndingOpen = 0;
    endingCount = 0;
    part.Clear();
}

// ---------------------------------------------------------------- texts of the music

void CImportBMW::MatchMusicText()
{
    const QByteArray format = lexer.FormatList();
    AddMusicText(MatchString(), format);
}

void CImportBMW::AddMusicText(const QString& words, const QByteArray& format)
{
    const QString text = words.trimmed();
    if (text.isEmpty() || IsConvertersNote(text))
        return;
    CText made;
    made.text = text;
    made.faceName = QStringLiteral("Times New Roman");
    made.pointSize = 10.0;
    made.style = 0;
    made.alignment = 0;
    ApplyFormat(made, format);
    if (inBar)
        fileTexts.push_back({made, partIndex, barCounts[size_t(partIndex)]});
    else
        waitingTexts.push_back(made);
}

void CImportBMW::PlaceMusicTexts(int firstLine)
{
    // The part's bars lie on its stave lines in order, one line of the
    // model each.
    std::vector<int> fileLines;
    for (int k = 0; k <= barIndex; ++k) {
        if (fileLines.empty() || fileLines.back() != part.barLines[size_t(k)])
            fileLines.push_back(part.barLines[size_t(k)]);
    }
    for (auto it = fileTexts.begin(); it != fileTexts.end();) {
        const auto at = std::find(fileLines.begin(), fileLines.end(), it->fileLine);
        if (at == fileLines.end()) {
            ++it;
            continue;
        }
        document->musicTexts.push_back({it->text, firstLine + int(at - fileLines.begin()), it->bar});
        it = fileTexts.erase(it);
    }
}
