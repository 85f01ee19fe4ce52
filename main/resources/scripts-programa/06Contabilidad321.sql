[CONFIG]
IdScript = 06Contabilidad321
ModoExecute = Transaccion
Parametros = ANOFISCAL | {
PasoApaso = 0
Comentario = Implementar Anulación de Documentos
[FINSECCION]
[SCRIPT]
# Marca de anulacion, quien anulo y por que, en los comprobantes y en los documentos de entrada y salida.
ALTER TABLE transacciones ADD COLUMN IF NOT EXISTS ANULADO tinyint(1) NOT NULL DEFAULT '0';
ALTER TABLE transacciones ADD COLUMN IF NOT EXISTS AnuladoPor varchar(15) DEFAULT NULL;
ALTER TABLE transacciones ADD COLUMN IF NOT EXISTS NotaAnulacion varchar(200) DEFAULT NULL;
ALTER TABLE documentosentrada ADD COLUMN IF NOT EXISTS ANULADO tinyint(1) NOT NULL DEFAULT '0';
ALTER TABLE documentosentrada ADD COLUMN IF NOT EXISTS AnuladoPor varchar(15) DEFAULT NULL;
ALTER TABLE documentosentrada ADD COLUMN IF NOT EXISTS NotaAnulacion varchar(200) DEFAULT NULL;
ALTER TABLE documentossalida ADD COLUMN IF NOT EXISTS ANULADO tinyint(1) NOT NULL DEFAULT '0';
ALTER TABLE documentossalida ADD COLUMN IF NOT EXISTS AnuladoPor varchar(15) DEFAULT NULL;
ALTER TABLE documentossalida ADD COLUMN IF NOT EXISTS NotaAnulacion varchar(200) DEFAULT NULL;
[FINSECCION]
