#!/usr/bin/env python3
"""Writes the stand-in host's data folders: the two samples kept in the repository, and large folders for
benchmarks.

  generate.py samples [<dir>]                  sample-en and sample-ja (default: beside this script)
  generate.py large <dir> <count> [--ja]       one account whose InBox holds <count> mails in threads (the
                                               last one without a readable date)

A data folder is the host's HomeDir: "HostSim.ini" names the accounts (see hostsim/store.h), and each account
directory "User<n>" holds mailbox files ("<folder>.mbx"; subfolders in a directory of the folder's name).
Messages start with a "From:" line, lines end with CR LF, the header runs to the first empty line. No body
line starts with "From:" (such lines are written as ">From:"), because that would start a new message.
The output is the same on every run.
"""
import os
import random
import shutil
import sys

CRLF = '\r\n'
MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec']
DAYS = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun']


def weekday(y, m, d):
    import datetime
    return DAYS[datetime.date(y, m, d).weekday()]


def rfc_date(y, mo, d, h, mi, s, zone='+0000', day_name=True, two_digit_year=False, comment=''):
    year = f'{y % 100:02d}' if two_digit_year else str(y)
    text = f'{d:02d} {MONTHS[mo - 1]} {year} {h:02d}:{mi:02d}:{s:02d} {zone}'
    if day_name:
        text = f'{weekday(y, mo, d)}, ' + text
    if comment:
        text += f' ({comment})'
    return text


class Message:
    """One message: header fields in order and a body, written as bytes of the sample's code page."""

    def __init__(self, fields, body):
        self.fields = fields  # list of (name, value) or raw header lines (str)
        self.body = body

    def id(self):
        for f in self.fields:
            if isinstance(f, tuple) and f[0].lower() == 'message-id':
                return f[1]
        return ''

    def render(self, encoding):
        lines = []
        for f in self.fields:
            lines.append(f if isinstance(f, str) else f'{f[0]}: {f[1]}')
        body = []
        for line in self.body.split('\n'):
            if line.lower().startswith('from:'):
                line = '>' + line
            body.append(line)
        text = CRLF.join(lines) + CRLF + CRLF + CRLF.join(body) + CRLF
        return text.encode(encoding)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


def write_mailbox(path, messages, encoding, final_line_end=True):
    data = b''.join(m.render(encoding) for m in messages)
    if not final_line_end:
        data = data[:-2]
    write(path, data)


class Sample:
    """Builds the mail of one sample from a seed, in English or Japanese."""

    def __init__(self, japanese):
        self.ja = japanese
        self.rng = random.Random(20240305 + (1 if japanese else 0))
        self.enc = 'cp932' if japanese else 'ascii'
        self.counter = 0

    def new_id(self, domain='example.com'):
        self.counter += 1
        return f'<{20240000 + self.counter}.{self.rng.randrange(16**6):06x}@{domain}>'

    def date(self, i, zone=None):
        # Spread over two years, so that both daylight and standard periods are met.
        day = 1 + (i * 37) % 28
        month = 1 + (i * 5) % 12
        year = 2023 + (i // 7) % 2
        zone = zone or ['+0000', '+0900', '-0500', '+0100', '+0200', '-0800', 'GMT', 'EST'][i % 8]
        return rfc_date(year, month, day, (i * 7) % 24, (i * 13) % 60, (i * 17) % 60, zone,
                        day_name=i % 5 != 0, two_digit_year=i % 23 == 0, comment='JST' if zone == '+0900' and i % 3 == 0 else '')

    def body(self, i, lines=None):
        lines = lines or 3 + (i * 11) % 17
        words = (['今日', '会議', '資料', '確認', 'お願い', '予定', '報告', 'よろしく'] if self.ja else
                 ['meeting', 'report', 'schedule', 'draft', 'review', 'please', 'thanks', 'notes', 'budget'])
        out = []
        for n in range(lines):
            out.append(' '.join(self.rng.choice(words) for _ in range(4 + (n + i) % 9)))
        return '\n'.join(out)

    def subject(self, i):
        if self.ja:
            topics = ['打ち合わせの件', '資料送付', '来週の予定', '議事録', '見積もりについて', 'ご確認のお願い',
                      '出張報告', '新製品の案内']
        else:
            topics = ['Meeting on Tuesday', 'Quarterly report', 'Schedule for next week', 'Minutes of the call',
                      'About the estimate', 'Please check', 'Travel report', 'New product notes', 'Budget draft']
        return f'{topics[i % len(topics)]} #{i}'


def person(sample, i):
    if sample.ja:
        names = [('山田太郎', 'yamada'), ('鈴木花子', 'suzuki'), ('佐藤一郎', 'sato'), ('田中美咲', 'tanaka')]
    else:
        names = [('Carol Smith', 'carol'), ('Dave Jones', 'dave'), ('Erin Brown', 'erin'), ('Frank Miller', 'frank')]
    name, user = names[i % len(names)]
    return f'{name} <{user}@example.org>'


def build_account(sample, me, me_addr, inbox_count, lists_count, sent_hint_label, extra_folder=None):
    """An account's folders: threads that run between its InBox and OutBox\\Sent, list mail, drafts, trash."""
    s = sample
    folders = {'InBox': [], 'OutBox': [], 'OutBox/Sent': [], 'OutBox/Draft': [], 'Trash': []}
    if lists_count:
        folders['InBox/Lists'] = []
    if extra_folder:
        folders[extra_folder] = []
    i = 0
    while len(folders['InBox']) < inbox_count:
        i += 1
        root_id = s.new_id()
        sender = person(s, i)
        fields = [('From', sender), ('To', me_addr), ('Subject', s.subject(i)), ('Date', s.date(i)),
                  ('Message-Id', root_id), ('MIME-Version', '1.0'),
                  ('Content-Type', 'text/plain; charset=' + ('Shift_JIS' if s.ja else 'us-ascii'))]
        if i % 6 == 0:
            fields.append(('X-Priority', str(1 + i % 5)))
        if i % 9 == 0:
            fields.append(('X-Becky-Color', str([255, 65280, 16711680, 33023][i % 4])))
        root = Message(fields, s.body(i))
        folders['InBox'].append(root)
        if i % 3 == 0:
            # Our reply lies in Sent; it names the folder of its parent.
            reply_id = s.new_id('example.com')
            reply_fields = [('From', me_addr), ('To', sender), ('Subject', 'Re: ' + s.subject(i)),
                            ('Date', s.date(i + 1000)), ('Message-Id', reply_id), ('In-Reply-To', root_id),
                            ('References', root_id)]
            if i % 2 == 0:
                reply_fields.append(('X-Becky-ReplyFolder', sent_hint_label))
            folders['OutBox/Sent'].append(Message(reply_fields, '> quoted\n' + s.body(i + 1)))
            root_fields = root.fields
            root_fields.append(('X-Becky-Reply', '1'))
            if i % 4 == 0:
                # Their answer to our reply: in the InBox, its parent in Sent, References folded over two lines.
                answer = Message([('From', sender), ('To', me_addr), ('Subject', 'Re: Re: ' + s.subject(i)),
                                  ('Date', s.date(i + 2000)), ('Message-Id', s.new_id('example.org')),
                                  ('In-Reply-To', reply_id), 'References: ' + root_id, '\t' + reply_id],
                                 s.body(i + 2))
                folders['InBox'].append(answer)
        if i % 5 == 0:
            # A reply that stands in the InBox before its parent (the reorganise command moves it behind).
            child = Message([('From', person(s, i + 1)), ('To', me_addr), ('Subject', 'Re: ' + s.subject(i)),
                             ('Date', s.date(i + 3000)), ('Message-Id', s.new_id('example.net')),
                             ('References', '<older@example.net> ' + root_id)], s.body(i + 3))
            folders['InBox'].insert(len(folders['InBox']) - 1, child)
        if i % 11 == 0:
            # No Message-Id.
            folders['InBox'].append(Message([('From', person(s, i)), ('To', me_addr), ('Subject', 'No id ' + str(i)),
                                             ('Date', s.date(i + 4000))], s.body(i + 4)))
        if i % 17 == 0:
            # No subject: one without the field, one with an empty field.
            fields = [('From', person(s, i)), ('To', me_addr), ('Date', s.date(i + 5000)),
                      ('Message-Id', s.new_id())]
            if i % 34 == 0:
                fields.insert(2, 'Subject:')
            folders['InBox'].append(Message(fields, s.body(i + 5)))
    for k in range(lists_count):
        top = k - k % 4
        fields = [('From', person(s, k + 2)), ('To', 'list@lists.example.org'),
                  ('Subject', ('[list] ' if not s.ja else '[ML] ') + s.subject(200 + top)),
                  ('Date', s.date(300 + k)), ('Message-Id', f'<list.{k}@lists.example.org>')]
        if k % 4:
            fields.append(('In-Reply-To', f'<list.{k - 1}@lists.example.org>'))
            fields.append(('References', f'<list.{top}@lists.example.org> <list.{k - 1}@lists.example.org>'))
        folders['InBox/Lists'].append(Message(fields, s.body(k + 400)))
    for k in range(2):
        folders['OutBox/Draft'].append(Message([('From', me_addr), ('To', person(s, k)),
                                                ('Subject', 'Draft ' + str(k)), ('Date', s.date(600 + k))],
                                               s.body(k + 600)))
    folders['OutBox'].append(Message([('From', me_addr), ('To', person(s, 1)), ('Subject', s.subject(700)),
                                      ('Date', s.date(700)), ('Message-Id', s.new_id())], s.body(700)))
    for k in range(4):
        folders['Trash'].append(Message([('From', person(s, k)), ('To', me_addr), ('Subject', 'Old ' + s.subject(800 + k)),
                                         ('Date', s.date(800 + k)), ('Message-Id', s.new_id())], s.body(800 + k)))
    return folders


def write_account(root, number, folders, encoding, no_final_line_end=()):
    for name, messages in folders.items():
        path = os.path.join(root, f'User{number}', *name.split('/')) + '.mbx'
        write_mailbox(path, messages, encoding, final_line_end=name not in no_final_line_end)


def risky_mails(long_subject, long_dated_subject, twins, to, sender, encoding):
    """The cases that are hard to find again: an undated mail and a dated one whose subjects run past 255 bytes,
    a mail with an empty subject, and two more twins (same date, same size) at the folder's end. Fixed bodies
    (no random numbers), so that the mails generated after these stay as they were."""
    for subject in (long_subject, long_dated_subject):
        assert len(subject.encode(encoding)) > 300
    twin_date = rfc_date(2024, 4, 1, 9, 0, 0, '+0000')
    assert len(twins[0].encode(encoding)) == len(twins[1].encode(encoding))
    return [
        Message([('From', sender), ('To', to), ('Subject', long_subject), ('Date', 'not a date'),
                 ('Message-Id', '<long.undated@example.org>')], 'a long subject and no date'),
        Message([('From', sender), ('To', to), ('Subject', long_dated_subject),
                 ('Date', rfc_date(2024, 3, 20, 8, 15, 0, '+0000')), ('Message-Id', '<long.dated@example.org>')],
                'a long subject and a date'),
        Message([('From', sender), ('To', to), 'Subject:', ('Date', rfc_date(2024, 3, 21, 8, 15, 0, '+0000')),
                 ('Message-Id', '<empty.subject@example.org>')], 'an empty subject'),
        Message([('From', sender), ('To', to), ('Subject', twins[0]), ('Date', twin_date),
                 ('Message-Id', '<twin.c@example.org>')], 'twin body 1'),
        Message([('From', sender), ('To', to), ('Subject', twins[1]), ('Date', twin_date),
                 ('Message-Id', '<twin.d@example.org>')], 'twin body 2'),
    ]


def english_sample(root):
    s = Sample(False)
    main = build_account(s, 'alice', 'Alice Example <alice@example.com>', 120, 36, 'InBox', extra_folder='Projects')
    # Projects: two mails with the same date and size (the first one is the one a lookup finds), a folded
    # subject, dates in unusual forms, a mail with an unreadable date, and no line end after the last one.
    same_date = rfc_date(2024, 3, 5, 10, 20, 30, '+0000')
    main['Projects'] += [
        Message([('From', person(s, 1)), ('To', 'alice@example.com'), ('Subject', 'Twin A'), ('Date', same_date),
                 ('Message-Id', '<twin.a@example.org>')], 'same size body 1'),
        Message([('From', person(s, 2)), ('To', 'alice@example.com'), ('Subject', 'Twin B'), ('Date', same_date),
                 ('Message-Id', '<twin.b@example.org>')], 'same size body 2'),
        Message([('From', person(s, 3)), ('To', 'alice@example.com'), 'Subject: A subject that is folded',
                 '  over two lines', ('Date', 'Sun, 31 Mar 2024 01:30:00 +0100'),
                 ('Message-Id', '<folded@example.org>'), ('X-Priority', '2 (High)'), ('X-Becky-Color', '8421504'),
                 ('X-Becky-Resent', '1')], s.body(900)),
        Message([('From', person(s, 0)), ('To', 'alice@example.com'), ('Subject', 'Unreadable date'),
                 ('Date', 'sometime last week'), ('Message-Id', '<nodate@example.org>')], s.body(901)),
        Message([('From', person(s, 1)), ('To', 'alice@example.com'), ('Subject', 'Daylight change in the US'),
                 ('Date', 'Sun, 10 Mar 2024 07:30:00 GMT'), ('Message-Id', '<dst.us@example.org>')], s.body(902)),
        Message([('From', person(s, 2)), ('To', 'alice@example.com'), ('Subject', 'Back to standard time'),
                 ('Date', '27 Oct 24 00:59:59 +0000'), ('Message-Id', '<dst.eu@example.org>')], s.body(903)),
    ]
    for k in range(24):
        main['Projects'].append(Message([('From', person(s, k)), ('To', 'alice@example.com'),
                                         ('Subject', f'Project note {k}'), ('Date', s.date(950 + k)),
                                         ('Message-Id', f'<project.{k}@example.org>')], s.body(950 + k)))
    main['Projects'] += risky_mails(
        long_subject='Long undated subject: ' + ' '.join(f'word{n:03d}' for n in range(40)),
        long_dated_subject='Long dated subject: ' + ' '.join(f'term{n:03d}' for n in range(40)),
        twins=('Twin C', 'Twin D'), to='alice@example.com', sender=person(s, 3), encoding='ascii')
    write_account(root, 0, main, 'ascii', no_final_line_end=('Projects',))
    bob = build_account(s, 'bob', 'Bob Example <bob@mail.example.net>', 40, 0, 'InBox')
    write_account(root, 3, bob, 'ascii')
    lists = build_account(s, 'lists', 'Lists <lists@example.com>', 24, 0, 'InBox')
    del lists['OutBox/Draft']
    write_account(root, 2, lists, 'ascii')
    ini = (
        '; Accounts of the English sample (see hostsim/store.h).\r\n'
        '[Users\\0]\r\nAccount=Mail\\Main\r\nMailDirNo=0\r\nUser=alice\r\nPOP=pop.example.com\r\n'
        '[Users\\1]\r\nAccount=\r\nMailDirNo="3"\r\nUser=bob\r\nPOP=mail.example.net\r\n'
        '[Users\\2]\r\nAccount=Archive\\Lists\r\nUser=lists\r\nPOP=pop.example.com\r\n')
    write(os.path.join(root, 'HostSim.ini'), ini.encode('ascii'))


def jis_encoded_word(text):
    """An RFC 2047 B-encoded word in ISO-2022-JP, as Japanese mail software writes subjects."""
    import base64
    return '=?ISO-2022-JP?B?' + base64.b64encode(text.encode('iso2022_jp')).decode('ascii') + '?='


def japanese_sample(root):
    s = Sample(True)
    main = build_account(s, 'taro', '山田 <taro@example.jp>', 60, 20, '受信箱', extra_folder='仕事')
    main['仕事'] += [
        Message([('From', person(s, 1)), ('To', 'taro@example.jp'), ('Subject', jis_encoded_word('見積書の送付')),
                 ('Date', 'Tue, 05 Mar 2024 10:20:30 +0900'), ('Message-Id', '<jis.1@example.jp>')], s.body(1)),
        Message([('From', jis_encoded_word('鈴木') + ' <suzuki@example.jp>'), ('To', 'taro@example.jp'),
                 ('Subject', 'Re: ' + jis_encoded_word('見積書の') + ' ' + jis_encoded_word('送付')),
                 ('Date', 'Wed, 06 Mar 2024 09:00:00 +0900'), ('Message-Id', '<jis.2@example.jp>'),
                 ('In-Reply-To', '<jis.1@example.jp>')], s.body(2)),
        Message([('From', person(s, 2)), ('To', 'taro@example.jp'), ('Date', 'Thu, 07 Mar 2024 18:45:00 +0900'),
                 ('Message-Id', '<nosubject.ja@example.jp>')], s.body(3)),
    ]
    for k in range(12):
        main['仕事'].append(Message([('From', person(s, k)), ('To', 'taro@example.jp'),
                                   ('Subject', f'作業メモ {k}'), ('Date', s.date(950 + k)),
                                   ('Message-Id', f'<work.{k}@example.jp>')], s.body(950 + k)))
    # Byte 255 of the long subject is the first byte of a double-byte character.
    main['仕事'] += risky_mails(
        long_subject='X ' + '長い件名のテスト' * 20, long_dated_subject='Y ' + '日付のある長い件名' * 18,
        twins=('双子その一', '双子その二'), to='taro@example.jp', sender=person(s, 3), encoding='cp932')
    write_account(root, 0, main, 'cp932')
    sub = build_account(s, 'hanako', '花子 <hanako@example.jp>', 24, 0, '受信箱')
    write_account(root, 1, sub, 'cp932')
    ini = (
        '; 日本語のサンプル (hostsim/store.h)\r\n'
        '[Users\\0]\r\nAccount=Mail\\メイン\r\nMailDirNo=0\r\nUser=taro\r\nPOP=pop.example.jp\r\n'
        '[Users\\1]\r\nAccount=\r\nMailDirNo="1"\r\nUser=hanako\r\nPOP=mail.example.jp\r\n')
    write(os.path.join(root, 'HostSim.ini'), ini.encode('cp932'))


def large(root, count, japanese):
    s = Sample(japanese)
    enc = 'cp932' if japanese else 'ascii'
    path = os.path.join(root, 'User0', 'InBox.mbx')
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        last_root = ''
        for i in range(count):
            mid = f'<large.{i}@example.org>'
            # The last mail has no readable date: a jump to it searches by subject and size.
            fields = [('From', person(s, i)), ('To', 'bench@example.com'), ('Subject', s.subject(i)),
                      ('Date', s.date(i) if i < count - 1 else 'no date'), ('Message-Id', mid)]
            if i % 4:
                fields.append(('In-Reply-To', last_root))
            else:
                last_root = mid
            f.write(Message(fields, s.body(i, lines=3 + i % 7)).render(enc))
    for folder in ('OutBox', 'Trash'):
        write(os.path.join(root, 'User0', folder + '.mbx'), b'')
    ini = '[Users\\0]\r\nAccount=Bench\r\nMailDirNo=0\r\nUser=bench\r\nPOP=pop.example.com\r\n'
    write(os.path.join(root, 'HostSim.ini'), ini.encode('ascii'))


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    if len(argv) >= 2 and argv[1] == 'samples':
        out = argv[2] if len(argv) > 2 else here
        for name, build in (('sample-en', english_sample), ('sample-ja', japanese_sample)):
            target = os.path.join(out, name)
            shutil.rmtree(target, ignore_errors=True)
            build(target)
        return 0
    if len(argv) >= 4 and argv[1] == 'large':
        shutil.rmtree(argv[2], ignore_errors=True)
        large(argv[2], int(argv[3]), '--ja' in argv[4:])
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv))
