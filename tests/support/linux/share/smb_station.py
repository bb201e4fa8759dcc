#!/usr/bin/env python3
# smb_station.py HOST PORT USER PASSWORD SHARE FILE
#
# A workstation of the office, as the ledger is one: an SMB2 client
# (impacket) logged in to the file server, with FILE of SHARE in its hands.
# It takes one command a line on standard input and answers each with one
# line on standard output, so that a test can play the station step by
# step beside a run on the server:
#
#   open ACCESS DENY OPLOCK   opens FILE; ACCESS r | rw, DENY (what others
#                             may not do while it is open) none | write,
#                             OPLOCK none | batch; answers "opened LEVEL"
#                             (the oplock the server granted: none, batch,
#                             exclusive, level2) or "failed STATUS"
#   lock OFFSET LENGTH        an exclusive byte-range lock that fails at
#                             once when another holds the bytes: "locked"
#                             or "refused STATUS"
#   unlock OFFSET LENGTH      "unlocked" or "failed STATUS"
#   break MS                  waits up to MS milliseconds for the server to
#                             ask for the oplock back: "asked LEVEL" (the
#                             level it asks to go to) or "not asked"
#   hold MS                   waits MS milliseconds, then answers "held"
#   ack                       gives the oplock up as asked (to no oplock):
#                             "given up" or "failed STATUS"
#   fetch PATH                reads the whole file through the server into
#                             PATH on this machine: "fetched BYTES"
#   close                     "closed"
# At the end of its input the station logs off and ends with code 0. It
# ends with code 2 when it cannot log in ("no login: ..." on standard
# error) and 3 on a command it does not know.
import sys
import time

from impacket import nt_errors
from impacket import smb3structs as s2
from impacket.smbconnection import SMBConnection

ONE_MESSAGE = 64 * 1024  # the most one read asks for
NOTIFICATION = 0xFFFFFFFFFFFFFFFF  # the message id of what the server sends unasked

LEVELS = {
    s2.SMB2_OPLOCK_LEVEL_NONE: 'none',
    s2.SMB2_OPLOCK_LEVEL_II: 'level2',
    s2.SMB2_OPLOCK_LEVEL_EXCLUSIVE: 'exclusive',
    s2.SMB2_OPLOCK_LEVEL_BATCH: 'batch',
}


def status_name(code):
    return nt_errors.ERROR_MESSAGES.get(code, ('0x%08x' % code,))[0]


def say(line):
    sys.stdout.write(line + '\n')
    sys.stdout.flush()


class Station:
    def __init__(self, host, port, user, password, share, name):
        self.conn = SMBConnection(host, host, sess_port=port,
                                  preferredDialect=s2.SMB2_DIALECT_21)
        self.conn.login(user, password)
        self.smb = self.conn.getSMBServer()
        self.tree = self.conn.connectTree(share)
        self.name = name
        self.fid = None
        self.breaks = []  # oplock break notifications not yet answered

    # One request and its answer; notifications that come between are
    # kept for `break`.
    def request(self, command, data):
        packet = self.smb.SMB_PACKET()
        packet['Command'] = command
        packet['TreeID'] = self.tree
        packet['Data'] = data
        mid = self.smb.sendSMB(packet)
        while True:
            answer = self.smb.recvSMB(mid)
            if answer['MessageID'] == mid:
                return answer
            self.breaks.append(answer)

    def take_notifications(self, timeout):
        stashed = self.smb._Connection['OutstandingResponses'].pop(NOTIFICATION, None)
        if stashed is not None:
            self.breaks.append(stashed)
        if self.breaks:
            return
        deadline = time.monotonic() + timeout
        while not self.breaks:
            left = deadline - time.monotonic()
            if left <= 0:
                return
            try:
                data = self.smb._NetBIOSSession.recv_packet(left)
            except Exception:  # the time ran out
                return
            packet = s2.SMB2Packet(data.get_trailer())
            if packet['MessageID'] == NOTIFICATION:
                self.breaks.append(packet)
            else:
                self.smb._Connection['OutstandingResponses'][packet['MessageID']] = packet

    def open(self, access, deny, oplock):
        req = s2.SMB2Create()
        req['SecurityFlags'] = 0
        req['RequestedOplockLevel'] = (s2.SMB2_OPLOCK_LEVEL_BATCH if oplock == 'batch'
                                       else s2.SMB2_OPLOCK_LEVEL_NONE)
        req['ImpersonationLevel'] = s2.SMB2_IL_IMPERSONATION
        req['DesiredAccess'] = (s2.FILE_READ_DATA | s2.FILE_READ_ATTRIBUTES |
                                (s2.FILE_WRITE_DATA if access == 'rw' else 0))
        req['FileAttributes'] = 0
        req['ShareAccess'] = (s2.FILE_SHARE_READ |
                              (s2.FILE_SHARE_WRITE if deny == 'none' else 0))
        req['CreateDisposition'] = s2.FILE_OPEN
        req['CreateOptions'] = s2.FILE_NON_DIRECTORY_FILE
        req['NameLength'] = len(self.name) * 2
        req['Buffer'] = self.name.encode('utf-16le')
        req['CreateContextsOffset'] = 0
        req['CreateContextsLength'] = 0
        answer = self.request(s2.SMB2_CREATE, req)
        if answer['Status'] != nt_errors.STATUS_SUCCESS:
            return 'failed ' + status_name(answer['Status'])
        created = s2.SMB2Create_Response(answer['Data'])
        self.fid = created['FileID'].getData()
        return 'opened ' + LEVELS.get(created['OplockLevel'], str(created['OplockLevel']))

    def lock(self, offset, length, flags):
        element = s2.SMB2_LOCK_ELEMENT()
        element['Offset'] = offset
        element['Length'] = length
        element['Flags'] = flags
        req = s2.SMB2Lock()
        req['FileID'] = self.fid
        req['LockCount'] = 1
        req['LockSequence'] = 0
        req['Locks'] = element.getData()
        return self.request(s2.SMB2_LOCK, req)['Status']

    def fetch(self, path):
        data = bytearray()
        offset = 0
        while True:
            req = s2.SMB2Read()
            req['Padding'] = 0x50
            req['FileID'] = self.fid
            req['Length'] = ONE_MESSAGE
            req['Offset'] = offset
            req['MinimumCount'] = 0
            req['Channel'] = 0
            req['RemainingBytes'] = 0
            req['ReadChannelInfoOffset'] = 0
            req['ReadChannelInfoLength'] = 0
            req['Buffer'] = b'\x00'
            answer = self.request(s2.SMB2_READ, req)
            if answer['Status'] == nt_errors.STATUS_END_OF_FILE:
                break
            if answer['Status'] != nt_errors.STATUS_SUCCESS:
                return 'failed ' + status_name(answer['Status'])
            chunk = s2.SMB2Read_Response(answer['Data'])['Buffer']
            if not chunk:
                break
            data += chunk
            offset += len(chunk)
        with open(path, 'wb') as out:
            out.write(data)
        return 'fetched %d' % len(data)

    def run(self, words):
        what = words[0]
        if what == 'open':
            return self.open(words[1], words[2], words[3])
        if what == 'lock':
            status = self.lock(int(words[1]), int(words[2]),
                               s2.SMB2_LOCKFLAG_EXCLUSIVE_LOCK | s2.SMB2_LOCKFLAG_FAIL_IMMEDIATELY)
            return 'locked' if status == nt_errors.STATUS_SUCCESS else 'refused ' + status_name(status)
        if what == 'unlock':
            status = self.lock(int(words[1]), int(words[2]), s2.SMB2_LOCKFLAG_UNLOCK)
            return 'unlocked' if status == nt_errors.STATUS_SUCCESS else 'failed ' + status_name(status)
        if what == 'break':
            self.take_notifications(int(words[1]) / 1000.0)
            if not self.breaks:
                return 'not asked'
            note = s2.SMB2OplockBreakNotification(self.breaks[0]['Data'])
            return 'asked ' + LEVELS.get(note['OplockLevel'], str(note['OplockLevel']))
        if what == 'hold':
            time.sleep(int(words[1]) / 1000.0)
            return 'held'
        if what == 'ack':
            self.breaks.clear()
            req = s2.SMB2OplockBreakAcknowledgment()
            req['OplockLevel'] = s2.SMB2_OPLOCK_LEVEL_NONE
            req['FileID'] = self.fid
            status = self.request(s2.SMB2_OPLOCK_BREAK, req)['Status']
            return 'given up' if status == nt_errors.STATUS_SUCCESS else 'failed ' + status_name(status)
        if what == 'fetch':
            return self.fetch(words[1])
        if what == 'close':
            req = s2.SMB2Close()
            req['Flags'] = 0
            req['FileID'] = self.fid
            self.request(s2.SMB2_CLOSE, req)
            self.fid = None
            return 'closed'
        return None


def main():
    if len(sys.argv) != 7:
        sys.stderr.write('usage: smb_station.py HOST PORT USER PASSWORD SHARE FILE\n')
        return 2
    host, port, user, password, share, name = sys.argv[1:]
    try:
        station = Station(host, int(port), user, password, share, name)
    except Exception as e:  # what the login said
        sys.stderr.write('no login: %s\n' % e)
        return 2
    say('ready')
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        answer = station.run(words)
        if answer is None:
            sys.stderr.write('smb_station: no such command: %s' % line)
            return 3
        say(answer)
    try:
        station.conn.logoff()
    except Exception:
        pass
    return 0


if __name__ == '__main__':
    sys.exit(main())
