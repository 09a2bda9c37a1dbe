-- What wixl 0.101 cannot say in questionnaire.wxs, applied by scripts/msi after it, one query a
-- line. The default working folder is made only when it is the one in use, stays when the
-- package is removed (permanent, 16) and never overwrites a data.txt already there (128; 256:
-- 64-bit). The working folder given on the command line reaches the installation of this
-- per-machine package (a secure property).
UPDATE Component SET Condition = 'WORKFOLDER = DEFAULTWORKFOLDER', Attributes = 400 WHERE Component = 'DefaultWorkFolder'
UPDATE Property SET Value = 'WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED;WORKFOLDER' WHERE Property = 'SecureCustomProperties'
